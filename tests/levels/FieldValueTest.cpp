// Reading values for fields: every accepted spelling of each type, and the ones refused.
#include <gtest/gtest.h>

#include "content/FieldRegistry.h"
#include "level/CollisionLayers.h"

namespace ledge::test {
namespace {

using content::FieldDef;
using content::FieldType;
using content::Property;
using content::PropertyType;

// Hands field definitions built by hand to two readers, readFieldText for plain strings and
// readField for typed properties, and checks what comes back. A refusal is an empty optional with
// a message in the caller's error string; a value that leaves the field alone is present but has
// unset true. The last test reads no values: it walks the component registry and checks that its
// definitions are complete and its field names distinct. The helpers build a bare field and a bare
// property, both named f, which the tests then fill in.
FieldDef fieldOf(FieldType type, const char* detail = "") {
    FieldDef f;
    f.name = "f";
    f.type = type;
    f.detail = detail;
    return f;
}

Property property(PropertyType type) {
    Property p;
    p.name = "f";
    p.type = type;
    return p;
}

TEST(FieldValues, TextForms) {
    content::LayerNames names;
    // Lava is known only through this table, while the rows below also use Solid, which has to be
    // accepted without being set here.
    names.set("Lava", 20);
    content::ValueContext ctx;
    ctx.layers = &names;
    struct Case {
        FieldType type;
        const char* detail;
        const char* text;
        bool ok;
    } cases[] = {
        {FieldType::Bool, "", "true", true},       {FieldType::Bool, "", "yes", false},
        {FieldType::Int, "", "-12", true},         {FieldType::Int, "", "12abc", false},
        {FieldType::Int, "", "1.5", false},        {FieldType::Float, "", "+0.25", true},
        {FieldType::Float, "", "nan", false},      {FieldType::Float, "", "1e40", false},
        {FieldType::Vec2, "", "3, -4.5", true},    {FieldType::Vec2, "", "3", false},
        {FieldType::Color, "", "#80ff0000", true}, {FieldType::Color, "", "#ff0000", true},
        {FieldType::Color, "", "#ff00", false},    {FieldType::LayerSet, "", "Solid, Lava|9", true},
        {FieldType::LayerSet, "", "Solid,,", true}, {FieldType::LayerSet, "", "32", false},
        {FieldType::Layer, "", "Lava", true},      {FieldType::Layer, "", "-1", false},
        {FieldType::Enum, "Facings", "Left", true}, {FieldType::Enum, "Facings", "left", false},
    };
    for (const Case& c : cases) {
        // A fresh string for each row, so a message left by an earlier refusal cannot satisfy the
        // non-empty check of a later one.
        std::string error;
        const auto v = content::readFieldText(fieldOf(c.type, c.detail), c.text, ctx, error);
        EXPECT_EQ(v.has_value(), c.ok) << c.text << ": " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
    std::string error;
    // Comma and bar both separate, and names mix with numbers: Lava gives bit 20 through the
    // table, the bare 9 gives bit 9.
    EXPECT_EQ(content::readFieldText(fieldOf(FieldType::LayerSet), "Solid, Lava|9", ctx, error)->mask,
              layerBit(Layer::Solid) | layerBit(20) | layerBit(9));
    EXPECT_EQ(content::readFieldText(fieldOf(FieldType::Vec2), "3, -4.5", ctx, error)->v, Vec2(3.0f, -4.5f));
    // With eight digits alpha comes first: 80 is alpha, 128 of 255, and ff is red, 1.0. Read as
    // red first, r would be 128/255 and a would be 0.
    const ledge::Color c = content::readFieldText(fieldOf(FieldType::Color), "#80ff0000", ctx, error)->color;
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.a, 128.0f / 255.0f);
    // The result is the enumerator's own value, not its position in a list, so it can be negative.
    EXPECT_EQ(content::readFieldText(fieldOf(FieldType::Enum, "Facings"), "Left", ctx, error)->i, -1);
    // Nothing said: the field keeps its value; for event lists, strings and layer sets "" is a value.
    EXPECT_TRUE(content::readFieldText(fieldOf(FieldType::Float), "", ctx, error)->unset);
    EXPECT_EQ(content::readFieldText(fieldOf(FieldType::LayerSet), "", ctx, error)->mask, 0u);
    EXPECT_FALSE(content::readFieldText(fieldOf(FieldType::LayerSet), " ", ctx, error)->unset);
    EXPECT_TRUE(content::readFieldText(fieldOf(FieldType::Object), "", ctx, error)->unset);
    EXPECT_FALSE(content::readFieldText(fieldOf(FieldType::String), "", ctx, error)->unset);
    // The word none is a value, an empty reference given on purpose, whereas "" above leaves the
    // field as it was.
    EXPECT_FALSE(content::readFieldText(fieldOf(FieldType::Object), "none", ctx, error)->unset);
}

TEST(FieldValues, TypedProperties) {
    content::ValueContext ctx;
    std::string error;
    Property whole = property(PropertyType::Float);
    whole.floatValue = 3.0;
    EXPECT_EQ(content::readField(fieldOf(FieldType::Int), whole, ctx, error)->i, 3); // Tiled writes 3.0 for 3
    Property mask = property(PropertyType::Int);
    mask.intValue = 0x300;
    // An int property is the whole mask, here bits 8 and 9. In text a bare number is one layer,
    // which is why "32" is refused above.
    EXPECT_EQ(content::readField(fieldOf(FieldType::LayerSet), mask, ctx, error)->mask, 0x300u);
    Property vec = property(PropertyType::Class);
    Property y = property(PropertyType::Int);
    y.name = "y";
    y.intValue = 7;
    vec.members.push_back(y); // x left out: Tiled writes only changed members
    // The missing x reads as 0, and the int member 7 is accepted where a float is wanted.
    EXPECT_EQ(content::readField(fieldOf(FieldType::Vec2), vec, ctx, error)->v, Vec2(0.0f, 7.0f));
    Property none = property(PropertyType::Object);
    EXPECT_TRUE(content::readField(fieldOf(FieldType::Object), none, ctx, error)->unset);
    Property flag = property(PropertyType::Bool);
    EXPECT_FALSE(content::readField(fieldOf(FieldType::Float), flag, ctx, error));
    EXPECT_EQ(error, "expected float, got a bool");
}

TEST(FieldValues, RegistryNamesFieldsOnce) {
    for (const content::ComponentDef& d : content::componentDefs()) {
        for (std::size_t i = 0; i < d.fields.size(); ++i) {
            EXPECT_TRUE(d.fields[i].set && d.fields[i].get) << d.type << "." << d.fields[i].name;
            EXPECT_FALSE(d.fields[i].description.empty()) << d.type << "." << d.fields[i].name;
            // Compares each field only with those after it, so each pair is checked once: three
            // fields give 0-1, 0-2 and 1-2.
            for (std::size_t k = i + 1; k < d.fields.size(); ++k)
                EXPECT_NE(d.fields[i].name, d.fields[k].name) << d.type;
        }
        for (const content::OperationDef& op : d.operations)
            if (op.arg == content::OperationDef::Arg::Enum) {
                // An enum argument is tied to its enum by name alone, so a misspelt enumName shows
                // up here as null.
                EXPECT_NE(content::findEnum(op.enumName), nullptr) << op.name;
            }
    }
}

} // namespace
} // namespace ledge::test
