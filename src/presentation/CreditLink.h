#pragma once
// A credit link: on activation, ask the hosting web page to open `Url` in a new window. The credits
// level places one per credit (the OpenURLTovarel and OpenURLPallomir prefabs); no address is built
// in, the level sets each, and an empty one only logs. Only http and https addresses are opened, and the address enters the script only as
// an escaped string literal, so no address can change the script that runs.
#include <optional>
#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/Description.h"

namespace ledge {

class CreditLink : public Component {
public:
    LEDGE_COMPONENT(CreditLink)
    std::string Url; // the page to open (level data; no default)

    void describe(Describer& d) override {
        d.about("opens a credit page in the hosting web page");
        d.field("Url", Url, "the page to open (http or https)");
    }
    void activate() override;
};

// True when `address` starts with "http://" or "https://" (scheme in any case) and names something.
bool isWebAddress(std::string_view address);

// `text` as a double-quoted JavaScript string literal that stays one literal inside a script element.
std::string javaScriptStringLiteral(std::string_view text);

// The script that opens `address` in a new window, or nothing when it is not a web address.
std::optional<std::string> windowOpenScript(std::string_view address);

} // namespace ledge
