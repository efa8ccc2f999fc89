#include "host/windows/com_apartment.h"

#include <windows.h>

#include <objbase.h>

namespace KelvuWindows {

// A failed start (another threading model already chosen on this thread) is not fatal, but then it must not
// be undone either.
ComApartment::ComApartment()
    : initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
{
}

ComApartment::~ComApartment()
{
    if (initialised)
        CoUninitialize();
}

} // namespace KelvuWindows
