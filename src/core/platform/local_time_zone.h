#pragma once

// While TZ is unset, glibc looks at /etc/localtime again for every local time it computes, and Qt asks it
// for each QDateTime in local time: one file check for every date read from the service. Naming the
// system's own zone file keeps the same zone and has it read once; a TZ the user set is left alone, and
// so is every other platform. Call it first in main, before any other thread can read the environment.
// The zone in effect then stays for the run, as it does for a TZ that names a zone.
void pinLocalTimeZone();
