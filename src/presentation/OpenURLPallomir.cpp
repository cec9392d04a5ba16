#include "presentation/OpenURLPallomir.h"

// All behaviour is shared with the other credit link, in CreditLink.cpp.
