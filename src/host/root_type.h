#pragma once

// The type the host instantiates from the app's QML module "Kelvu"; its creation runs the app's entry point.
inline constexpr char rootTypeName[] = "KelvuMain";
