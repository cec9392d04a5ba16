#include "presentation/OpenURLTovarel.h"

// All behaviour is shared with the other credit link, in CreditLink.cpp.
