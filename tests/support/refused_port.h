#pragma once

#include <QtGlobal>

namespace KelvuTest {

// A loopback port that refuses every connection for the rest of the program: a socket bound to it and never
// listening holds it. A port freed again could be taken meanwhile by a suite running beside this one, whose
// server would then answer.
quint16 refusedPort();

} // namespace KelvuTest
