/*
 * Turns property-list XML into a tree of Value objects. A file is located and read, its bytes are
 * parsed by pugixml, and a recursive converter walks the elements. Scalars become strings,
 * dictionaries become maps and arrays become vectors. Any error is logged with the source name and
 * yields a null Value, or an empty container from the typed readers, so callers never see part of
 * a tree.
 */
#include "engine/PlistReader.h"

#include <pugixml.hpp>

#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace eng {

namespace {

// Converts one element; on the first problem it records the reason and stops, so a broken file is
// refused as a whole instead of being half-read.
class Converter {
public:
    bool convert(const pugi::xml_node& node, int depth, Value& out) {
        // Each nested container adds a level of recursion, so this limit also bounds stack use.
        // The root counts as depth 0.
        if (depth > PlistReader::kMaxDepth) {
            return fail("nested deeper than " + std::to_string(PlistReader::kMaxDepth) + " levels");
        }
        const char* name = node.name();
        if (std::strcmp(name, "dict") == 0) {
            return convertDict(node, depth, out);
        }
        if (std::strcmp(name, "array") == 0) {
            return convertArray(node, depth, out);
        }
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "integer") == 0 ||
            std::strcmp(name, "real") == 0 || std::strcmp(name, "date") == 0 ||
            std::strcmp(name, "data") == 0) {
            // The text lookup below would silently pass over a child element, so such a scalar is
            // refused instead of losing data.
            if (node.find_child([](const pugi::xml_node& c) { return c.type() == pugi::node_element; })) {
                return fail(std::string("<") + name + "> holds an element");
            }
            // Numbers, dates and base64 data stay as their written text; nothing is parsed or
            // decoded here. An empty element gives an empty string.
            out = Value(std::string(node.text().get()));
            return true;
        }
        if (std::strcmp(name, "true") == 0) {
            // Booleans become the strings "1" and "0", in line with the other scalars.
            out = Value("1");
            return true;
        }
        if (std::strcmp(name, "false") == 0) {
            out = Value("0");
            return true;
        }
        return fail(std::string("unknown tag <") + name + ">");
    }

    bool fail(const std::string& why) {
        // Only the first reason is kept, as that is the one closest to the cause.
        if (_reason.empty()) {
            _reason = why;
        }
        return false;
    }
    const std::string& reason() const { return _reason; }

private:
    bool convertDict(const pugi::xml_node& node, int depth, Value& out) {
        // Filled locally and moved to out at the end, so a failure halfway leaves out untouched.
        ValueMap map;
        pugi::xml_node child = nextElement(node.first_child());
        while (child) {
            if (std::strcmp(child.name(), "key") != 0) {
                return fail(std::string("<") + child.name() + "> where a <key> belongs in <dict>");
            }
            std::string key = child.text().get();
            // Whatever element follows the key is taken as its value. With two keys in a row, the
            // second is passed to convert, which refuses <key> as an unknown tag.
            pugi::xml_node valueNode = nextElement(child.next_sibling());
            if (!valueNode) {
                return fail("key \"" + key + "\" has no value");
            }
            Value value;
            if (!convert(valueNode, depth + 1, value)) {
                return false;
            }
            // A repeated key is no error: the later value replaces the earlier one.
            map[key] = std::move(value);
            child = nextElement(valueNode.next_sibling());
        }
        out = Value(std::move(map));
        return true;
    }

    bool convertArray(const pugi::xml_node& node, int depth, Value& out) {
        ValueVector vector;
        for (pugi::xml_node child = nextElement(node.first_child()); child;
             child = nextElement(child.next_sibling())) {
            Value value;
            if (!convert(child, depth + 1, value)) {
                return false;
            }
            vector.push_back(std::move(value));
        }
        out = Value(std::move(vector));
        return true;
    }

    // Skips text and other non-element nodes between the tags. Returns an empty node at the end of
    // the list, which is what stops the loops above.
    static pugi::xml_node nextElement(pugi::xml_node n) {
        while (n && n.type() != pugi::node_element) {
            n = n.next_sibling();
        }
        return n;
    }

    std::string _reason;
};

}  // namespace

namespace PlistReader {

Value readMemory(const char* data, size_t size, const std::string& sourceName) {
    if (data == nullptr || size == 0) {
        log("PlistReader: %s: empty file", sourceName.c_str());
        return Value();
    }
    // The nodes used below are handles into this document, so it has to stay alive until the
    // conversion is done.
    pugi::xml_document doc;
    // Entities and CDATA are kept as text; nothing is fetched from outside the buffer.
    pugi::xml_parse_result parsed =
        doc.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
    if (!parsed) {
        log("PlistReader: %s: not well-formed XML (%s at byte %td)", sourceName.c_str(), parsed.description(),
            parsed.offset);
        return Value();
    }
    pugi::xml_node root = doc.document_element();
    if (!root) {
        log("PlistReader: %s: no root element", sourceName.c_str());
        return Value();
    }
    // The <plist> wrapper is optional: a bare <dict> or other value as the root is converted as
    // well. Inside the wrapper only the first element is read.
    if (std::strcmp(root.name(), "plist") == 0) {
        pugi::xml_node first =
            root.find_child([](const pugi::xml_node& c) { return c.type() == pugi::node_element; });
        if (!first) {
            log("PlistReader: %s: <plist> is empty", sourceName.c_str());
            return Value();
        }
        root = first;
    }
    Converter converter;
    Value result;
    if (!converter.convert(root, 0, result)) {
        log("PlistReader: %s: %s", sourceName.c_str(), converter.reason().c_str());
        return Value();
    }
    return result;
}

Value readFile(const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(filename);
    if (fullPath.empty()) {
        log("PlistReader: %s: file not found", filename.c_str());
        return Value();
    }
    std::vector<uint8_t> bytes = FileUtils::readWholeFile(fullPath);
    // An empty read ends up in the "empty file" case of readMemory. The short name is passed on,
    // so messages show what the caller asked for.
    return readMemory(reinterpret_cast<const char*>(bytes.data()), bytes.size(), filename);
}

ValueMap readValueMapFromFile(const std::string& filename) {
    Value v = readFile(filename);
    if (v.isMap()) {
        // v is a local about to be destroyed, so its map is moved out instead of copied.
        return std::move(v.mutableValueMap());
    }
    // A null value means readFile has already logged the cause; only a root of the wrong type
    // needs its own message.
    if (!v.isNull()) {
        log("PlistReader: %s: the root is not a dictionary", filename.c_str());
    }
    return {};
}

ValueVector readValueVectorFromFile(const std::string& filename) {
    Value v = readFile(filename);
    if (v.isVector()) {
        return std::move(v.mutableValueVector());
    }
    if (!v.isNull()) {
        log("PlistReader: %s: the root is not a list", filename.c_str());
    }
    return {};
}

}  // namespace PlistReader

}  // namespace eng
