#pragma once
// Credit link that opens the studio's home page in the hosting web page when it is activated.
// No address is built in: the credits level sets `Url`; an empty one only logs.
#include "presentation/CreditLink.h"

namespace ledge {

class OpenURLPallomir : public CreditLink {
public:
    LEDGE_COMPONENT(OpenURLPallomir)
};

} // namespace ledge
