#pragma once

class QObject;

// Registers the desktop implementation of every platform service under its name; call it before the root view
// loads the app, which only looks them up. The ten of the host's table come first, in its order, then the
// others the app needs besides. The services live as long as owner.
void registerPlatformServices(QObject *owner);
