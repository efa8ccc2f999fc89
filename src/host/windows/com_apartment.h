#pragma once

namespace KelvuWindows {

// COM for the lifetime of this object, as an apartment-threaded apartment on the constructing thread.
class ComApartment
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

private:
    bool initialised = false;
};

} // namespace KelvuWindows
