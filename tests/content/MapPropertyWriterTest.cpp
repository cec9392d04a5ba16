// Property values written into maps as Tiled writes them, and nothing else touched.
#include "content/MapPropertyWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ledge::content {
namespace {

// Object id 2 appears three times: inside the XML comment, in the tile's collision group and in
// the Objects layer. Only the last may be edited. The three layer objects cover the shapes an edit
// can meet: a properties block with a value attribute and a multi-line text, an object with
// children but no properties, and a self-closing one.
const char* const kMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- hand-written comment: <object id="2"/> -->
<map version="1.8" orientation="orthogonal" width="4" height="4" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="1" columns="1">
  <image source="t.png" width="16" height="16"/>
  <tile id="0">
   <objectgroup draworder="index" id="2">
    <object id="2" x="0" y="0" width="16" height="16"/>
   </objectgroup>
  </tile>
 </tileset>
 <objectgroup id="1" name="Objects">
  <object id="1" name="hero" type="Player" x="8" y="40">
   <properties>
    <property name="MaxRun" type="float" value="100"/>
    <property name="Notes">two
lines</property>
   </properties>
   <point/>
  </object>
  <object id="2" name="lift" type="MovingPlatform" x="32" y="48" width="32" height="8">
   <point/>
  </object>
  <object id="3" type="Spring" x="0" y="0" width="16" height="8"/>
 </objectgroup>
</map>
)";

std::string edited(const std::string& text, MapFormat format, std::vector<PropertyEdit> edits) {
    // The final argument is the name that error messages start with, as in "m: there is no object
    // 9".
    return applyPropertyEdits(text, format, edits, "m");
}

// `text` with `from` replaced by `to` once: the expected result of an edit.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // Only the first match is replaced, so a case's `from` must be long enough to be unique in the
    // map. The expectation names the text when a fixture no longer contains it.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(MapPropertyWriter, XmlEditsChangeOnlyTheirProperty) {
    struct Case {
        const char* what;
        PropertyEdit edit;
        std::string from;
        std::string to;
    };
    // Beyond the value itself, the cases pin down the formatting. A text held between tags stays
    // there, with & escaped. A new string property gets no type attribute, while float and bool
    // do. Added lines are indented one space per level, and a self-closing object is opened to
    // take its block.
    const Case cases[] = {
        {"an existing value", {1, "MaxRun", "float", "120.5"}, R"(value="100")", R"(value="120.5")"},
        {"a multi-line text", {1, "Notes", "string", "a & b"}, "two\nlines", "a &amp; b"},
        {"a new property among others", {1, "JumpSpeed", "float", "250"},
         "    <property name=\"Notes\">two\nlines</property>\n",
         "    <property name=\"Notes\">two\nlines</property>\n    <property name=\"JumpSpeed\" type=\"float\" "
         "value=\"250\"/>\n"},
        {"the first property of an object", {2, "Speed", "string", "40,0"},
         "height=\"8\">\n   <point/>",
         "height=\"8\">\n   <properties>\n    <property name=\"Speed\" value=\"40,0\"/>\n   </properties>\n   "
         "<point/>"},
        {"a self-closing object", {3, "Enabled", "bool", "false"}, R"(height="8"/>)",
         "height=\"8\">\n   <properties>\n    <property name=\"Enabled\" type=\"bool\" value=\"false\"/>\n"
         "   </properties>\n  </object>"},
    };
    // Every case starts from the untouched map, and the whole document is compared, so a stray
    // change anywhere fails.
    for (const Case& c : cases)
        EXPECT_EQ(edited(kMap, MapFormat::Xml, {c.edit}), replaced(kMap, c.from, c.to)) << c.what;
}

TEST(MapPropertyWriter, ATemplateIsEditedInItsOwnObject) {
    // The object in a template has no id, so the edit addresses it with 0. It sits one space deep,
    // which puts the new block at two spaces and the property at three.
    const std::string tx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template>\n <object type=\"WormEnemy\" "
                           "width=\"16\" height=\"16\"/>\n</template>\n";
    EXPECT_EQ(edited(tx, MapFormat::Xml, {{0, "maxHealth", "int", "3"}}),
              replaced(tx, "height=\"16\"/>",
                       "height=\"16\">\n  <properties>\n   <property name=\"maxHealth\" type=\"int\" value=\"3\"/>\n"
                       "  </properties>\n </object>"));
}

TEST(MapPropertyWriter, RefusesWhatItCannotWrite) {
    struct Case {
        PropertyEdit edit;
        const char* message;
    };
    // One case for each reason to refuse: an unknown object, a value that does not parse as the
    // edit's own type, for float and for bool, and an empty name. "yes" is refused although the
    // XML could hold it.
    const Case cases[] = {
        {{9, "MaxRun", "float", "1"}, "m: there is no object 9"},
        {{1, "MaxRun", "float", "fast"}, "m: 'fast' is not a float value for property 'MaxRun'"},
        {{3, "Enabled", "bool", "yes"}, "m: 'yes' is not a bool value for property 'Enabled'"},
        {{1, "", "float", "1"}, "m: a property needs a name"},
    };
    for (const Case& c : cases) {
        try {
            edited(kMap, MapFormat::Xml, {c.edit});
            // Without this line an edit that was wrongly accepted would pass unnoticed, since
            // nothing would be thrown.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const MapEditError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The edit is valid in itself, so only the unclosed object can be the cause. The truncated
    // JSON below works the same way.
    EXPECT_THROW(edited("<map><objectgroup><object id=\"1\"></map>", MapFormat::Xml, {{1, "a", "string", "b"}}),
                 MapEditError);
    EXPECT_THROW(edited("{\"layers\":[", MapFormat::Json, {{1, "a", "string", "b"}}), MapEditError);
}

// Layers carry ids of their own, and here they are 1 and 2, the same as the objects'. The objects
// lie in a layer nested inside a group, so finding them means descending through "layers" and
// matching ids only within "objects". The space after the comma between the two objects is part of
// the fixture and has to survive an edit.
const char* const kJsonMap = R"({ "height":4,
 "layers":[
        {
         "id":1,
         "layers":[
                {
                 "id":2,
                 "name":"Objects",
                 "objects":[
                        {
                         "height":0,
                         "id":1,
                         "name":"hero",
                         "point":true,
                         "properties":[
                                {
                                 "name":"MaxRun",
                                 "type":"float",
                                 "value":100
                                }],
                         "type":"Player",
                         "x":8,
                         "y":40
                        }, 
                        {
                         "height":8,
                         "id":2,
                         "name":"lift",
                         "rotation":0,
                         "type":"MovingPlatform"
                        }],
                 "type":"objectgroup"
                }],
         "type":"group"
        }],
 "width":4
})";

TEST(MapPropertyWriter, JsonEditsChangeOnlyTheirProperty) {
    struct Case {
        const char* what;
        PropertyEdit edit;
        std::string from;
        std::string to;
    };
    // Numbers are written bare and strings quoted with inner quotes escaped. Unlike in the XML, a
    // string property does state its type. A first block of properties goes between "name" and
    // "rotation", keeping the object's keys in alphabetical order, and the closing bracket follows
    // the last brace on the same line.
    const Case cases[] = {
        {"an existing value", {1, "MaxRun", "float", "-12.25"}, R"("value":100)", R"("value":-12.25)"},
        {"a new property among others", {1, "Name", "string", "say \"hi\""},
         "                                 \"value\":100\n                                }",
         "                                 \"value\":100\n                                },\n"
         "                                {\n                                 \"name\":\"Name\",\n"
         "                                 \"type\":\"string\",\n"
         "                                 \"value\":\"say \\\"hi\\\"\"\n                                }"},
        {"the first property, where Tiled puts it", {2, "Speed", "string", "40,0"},
         "                         \"rotation\":0,",
         "                         \"properties\":[\n                                {\n"
         "                                 \"name\":\"Speed\",\n                                 \"type\":\"string\",\n"
         "                                 \"value\":\"40,0\"\n                                }],\n"
         "                         \"rotation\":0,"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edited(kJsonMap, MapFormat::Json, {c.edit}), replaced(kJsonMap, c.from, c.to)) << c.what;
}

} // namespace
} // namespace ledge::content
