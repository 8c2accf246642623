/*
 * Turns the pyx12 XML maps into a flat list of lines for each transaction set. Parse builds a
 * small tree of nodes from a file, Entries picks the map files out of maps.xml, and MapReader
 * walks one map's tree, appending loops and segments in document order with `depth` to keep the
 * nesting. dataele.xml has to be read before the maps, because elements copy their type and
 * lengths from its table. Read and Inputs both go through Entries, so they agree on which map
 * files count.
 */
#include "storage/tools/structure/Pyx12Structure.h"

#include "storage/tools/dictionary/SourceFile.h"

#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace nxdict {

namespace {

namespace fs = std::filesystem;

//! An XML element of a map: its name, attributes, text and child elements. The maps use no namespaces, no
//! CDATA and no entities beyond the five predefined ones.
struct Node {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;
    // Held by pointer so that a node keeps its address while the vector around it grows; Parse
    // relies on this for its stack of open elements.
    std::vector<std::unique_ptr<Node>> children;

    const Node *Child(const std::string &wanted) const {
        for (const auto &child : children) {
            if (child->name == wanted)
                return child.get();
        }
        return nullptr;
    }
    std::string ChildText(const std::string &wanted) const {
        const Node *child = Child(wanted);
        return child ? child->text : std::string();
    }
    std::string Attribute(const std::string &wanted) const {
        const auto found = attributes.find(wanted);
        return found == attributes.end() ? std::string() : found->second;
    }
};

// Replaces the entities in one pass, then trims the ends. Replaced text is not scanned again: in
// "&amp;lt;" the first five characters become "&", the loop goes on at index 5 and copies "lt;" as
// it is, giving "&lt;". Any other ampersand stays as written.
std::string Unescape(std::string_view text) {
    static const std::pair<std::string_view, char> kEntities[] = {
        {"&gt;", '>'}, {"&lt;", '<'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto &[entity, c] : kEntities) {
                if (text.substr(i, entity.size()) == entity) {
                    out += c;
                    i += entity.size() - 1;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += text[i];
    }
    const std::size_t first = out.find_first_not_of(" \t\r\n");
    const std::size_t last = out.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
}

// Returns a nameless node that holds the document's top element as a child, so callers start with
// Child("maps") or Child("transaction"). `open` is the stack of elements not yet closed, with that
// nameless node at the bottom; text and new elements go to the one on top.
std::unique_ptr<Node> Parse(const fs::path &file) {
    std::ifstream in = OpenSource(file);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto fail = [&](std::size_t at) {
        throw std::runtime_error(nxsl::PathText(file) + ": unreadable XML at byte " + std::to_string(at));
    };
    auto root = std::make_unique<Node>();
    std::vector<Node *> open{root.get()};
    std::size_t i = 0;
    while (i < xml.size()) {
        const std::size_t lt = xml.find('<', i);
        if (lt == std::string::npos)
            break;
        if (lt > i)
            open.back()->text += xml.substr(i, lt - i);
        // Tested before the search for '>', because a comment may itself hold '>' or whole tags
        // and ends only at its "-->".
        if (xml.compare(lt, 4, "<!--") == 0) {
            const std::size_t end = xml.find("-->", lt);
            if (end == std::string::npos)
                fail(lt);
            i = end + 3;
            continue;
        }
        const std::size_t gt = xml.find('>', lt);
        if (gt == std::string::npos)
            fail(lt);
        std::string_view tag(xml.data() + lt + 1, gt - lt - 1);
        i = gt + 1;
        if (tag.empty() || tag.front() == '?' || tag.front() == '!')
            continue;
        if (tag.front() == '/') {
            if (open.size() < 2)
                fail(lt);
            open.back()->text = Unescape(open.back()->text);
            open.pop_back();
            continue;
        }
        const bool closed = tag.back() == '/';
        if (closed)
            tag.remove_suffix(1);
        auto node = std::make_unique<Node>();
        const std::size_t space = tag.find_first_of(" \t\r\n");
        node->name = std::string(tag.substr(0, space));
        // Each round takes the text up to the next '=' as the name and the next double-quoted
        // stretch as the value; Unescape trims the blanks in front of the name. Trailing blanks
        // hold no '=' and end the loop, while a value without its closing quote is an error.
        for (std::size_t at = space; at != std::string_view::npos && at < tag.size();) {
            const std::size_t eq = tag.find('=', at);
            if (eq == std::string_view::npos)
                break;
            const std::size_t quote = tag.find('"', eq);
            const std::size_t end = quote == std::string_view::npos ? quote : tag.find('"', quote + 1);
            if (end == std::string_view::npos)
                fail(lt);
            node->attributes[Unescape(tag.substr(at, eq - at))] = Unescape(tag.substr(quote + 1, end - quote - 1));
            at = end + 1;
        }
        Node *added = node.get();
        open.back()->children.push_back(std::move(node));
        if (!closed)
            open.push_back(added);
    }
    if (open.size() != 1)
        fail(xml.size());
    return root;
}

// The text is already unescaped, so an unbounded count arrives as ">1" and is told by its first
// character; "5" gives 5. No count means one use.
long Repeats(const std::string &text) {
    if (text.empty())
        return 1;
    if (text.front() == '>')
        return Pyx12Structure::kUnbounded;
    return std::stol(text);
}

int Length(const std::string &text) {
    return text.empty() ? 0 : std::stoi(text);
}

char Usage(const std::string &text) {
    return text.empty() ? 'S' : text.front();
}

//! One map file read into a transaction's lines.
class MapReader {
public:
    // Keeps references to both arguments, so the element table and the transaction must outlive
    // the reader, and the transaction must not move while it runs.
    MapReader(const std::map<std::string, std::pair<std::string, std::pair<int, int>>> &elements,
              Pyx12Structure::Transaction &out)
        : elements(elements), out(out) {}

    //! Reads the transaction set inside ST_LOOP; the envelope loops around it are no part of it.
    void Transaction(const Node &node, int depth) {
        for (const auto &child : node.children) {
            if (child->name == "loop" && child->Attribute("xid") == "ST_LOOP") {
                Body(*child, depth);
                return;
            }
            // The depth is passed on unchanged, so the lines inside ST_LOOP begin at 0 however
            // many envelope loops surround it.
            if (child->name == "loop" || child->name == "transaction")
                Transaction(*child, depth);
        }
    }

private:
    // Writes the contents of a loop in map order, a nested loop's own line ahead of the lines
    // inside it. At `depth` 0 a segment and a nested loop both get 0, and that loop's segments get
    // 1. The loop passed in gets no line here, so ST_LOOP itself does not appear.
    void Body(const Node &loop, int depth) {
        for (const auto &child : loop.children) {
            if (child->name == "segment") {
                Segment(*child, depth);
            } else if (child->name == "loop") {
                // A wrapper (HEADER, DETAIL, FOOTER) only groups its lines; they stand in the enclosing loop.
                if (child->Attribute("type") == "wrapper") {
                    Body(*child, depth);
                    continue;
                }
                // `line` refers into out.lines, and the call to Body below can grow that vector
                // and invalidate the reference, so every field is set before it.
                Pyx12Structure::Line &line = out.lines.emplace_back();
                line.depth = depth;
                line.loop = child->Attribute("xid");
                line.name = child->ChildText("name");
                line.required = Usage(child->ChildText("usage")) == 'R';
                line.maxUse = Repeats(child->ChildText("repeat"));
                line.position = child->ChildText("pos");
                Body(*child, depth + 1);
            }
        }
    }

    void Segment(const Node &node, int depth) {
        Pyx12Structure::Line &line = out.lines.emplace_back();
        line.depth = depth;
        line.tag = node.Attribute("xid");
        line.name = node.ChildText("name");
        line.required = Usage(node.ChildText("usage")) == 'R';
        line.maxUse = Repeats(node.ChildText("max_use"));
        line.position = node.ChildText("pos");
        // Elements and composites share one list in map order. WriteX12 takes an element's
        // position from its place in this list, so the ones marked not used have to stay in it.
        for (const auto &child : node.children) {
            if (child->name == "element")
                line.elements.push_back(Element(*child));
            else if (child->name == "composite")
                line.elements.push_back(Composite(*child));
        }
        // A "not used" segment is never expected; it stays a line so that its tag is known where it stands.
        if (Usage(node.ChildText("usage")) == 'N')
            line.maxUse = 0;
    }

    // The map gives the label, usage and codes; type and lengths come from the data element table.
    // An id the table lacks keeps the defaults, an empty type and lengths of 0.
    Pyx12Structure::Element Element(const Node &node) const {
        Pyx12Structure::Element element;
        element.label = node.Attribute("xid");
        element.id = node.ChildText("data_ele");
        element.name = node.ChildText("name");
        element.usage = Usage(node.ChildText("usage"));
        const auto found = elements.find(element.id);
        if (found != elements.end()) {
            element.type = found->second.first;
            element.minLength = found->second.second.first;
            element.maxLength = found->second.second.second;
        }
        if (const Node *codes = node.Child("valid_codes")) {
            // A list kept elsewhere (external="...") is not checked.
            if (codes->Attribute("external").empty()) {
                for (const auto &code : codes->children) {
                    if (code->name == "code")
                        element.codes.push_back(code->text);
                }
            }
        }
        return element;
    }

    // The composite itself gets no type, lengths or codes; those are on its components, whose
    // place in the list is their component number.
    Pyx12Structure::Element Composite(const Node &node) const {
        Pyx12Structure::Element composite;
        composite.label = node.Attribute("xid");
        composite.id = node.ChildText("data_ele");
        composite.name = node.ChildText("name");
        composite.usage = Usage(node.ChildText("usage"));
        for (const auto &child : node.children) {
            if (child->name == "element")
                composite.components.push_back(Element(*child));
        }
        return composite;
    }

    const std::map<std::string, std::pair<std::string, std::pair<int, int>>> &elements;
    Pyx12Structure::Transaction &out;
};

//! The maps of maps.xml, each file once: the first entry for a file names its directory; an entry that names a
//! file again (the 997 under every 4010 guide) is the base standard's set and adds nothing.
struct MapEntry {
    std::string directory, file;
    //! The BHT02 code (transaction set purpose) the map serves where maps.xml gives one guide and set two maps
    //! (`tspc`: the 278 response, 11, and request, 13, of X094A1); empty otherwise.
    std::string purpose;
};

// Goes two levels deep, versions and then their maps, and keeps the order of maps.xml, which
// becomes the order of the transactions.
std::vector<MapEntry> Entries(const fs::path &folder) {
    const std::unique_ptr<Node> maps = Parse(folder / "maps.xml");
    std::vector<MapEntry> entries;
    std::set<std::string> seen, directories;
    const Node *root = maps->Child("maps");
    if (root == nullptr)
        throw std::runtime_error(nxsl::PathText(folder / "maps.xml") + ": no maps");
    for (const auto &version : root->children) {
        for (const auto &map : version->children) {
            // The identifier is tested first, so an entry without one does not mark its file as
            // seen.
            const std::string directory = map->Attribute("vriic");
            // The envelope maps (no identifier) are left out.
            if (directory.empty() || map->name != "map" || !seen.insert(map->text).second)
                continue;
            // One map is kept for each directory, set and purpose. The key looks like
            // "005010X222A1/837/", and a later entry with the same key is passed over even when it
            // names another file. Maps for purposes 11 and 13 have different keys, so both stay.
            const std::string set = map->Attribute("abbr").substr(0, 3);
            const std::string purpose = map->Attribute("tspc");
            if (!directories.insert(directory + "/" + set + "/" + purpose).second)
                continue;
            entries.push_back({directory, map->text, purpose});
        }
    }
    return entries;
}

} // namespace

// Stands outside the unnamed namespace because Pyx12Structure befriends nxdict::Pyx12Reader; a
// class inside that namespace would be a different one, without access to `transactions`.
class Pyx12Reader {
public:
    // Appends to `structure` and clears nothing, so a second call on the same object adds every
    // set again.
    static void Read(Pyx12Structure &structure, const fs::path &folder) {
        const std::unique_ptr<Node> data = Parse(folder / "dataele.xml");
        std::map<std::string, std::pair<std::string, std::pair<int, int>>> elements;
        if (const Node *root = data->Child("data_elements")) {
            for (const auto &element : root->children) {
                // ele_num is the key that a map's data_ele is looked up by; when a number occurs
                // twice, the later entry wins.
                elements[element->Attribute("ele_num")] = {
                    element->Attribute("data_type"),
                    {Length(element->Attribute("min_len")), Length(element->Attribute("max_len"))}};
            }
        }
        for (const MapEntry &entry : Entries(folder)) {
            const std::unique_ptr<Node> map = Parse(folder / entry.file);
            const Node *transaction = map->Child("transaction");
            if (transaction == nullptr)
                throw std::runtime_error(nxsl::PathText(folder / entry.file) + ": no transaction");
            Pyx12Structure::Transaction &out = structure.transactions.emplace_back();
            out.directory = entry.directory;
            // The map names a variant of the set ("837Q3", "835W1"); ST01 names the set by its three digits.
            out.type = transaction->Attribute("xid").substr(0, 3);
            // A set with a map per purpose: "278/13", chosen by the set's BHT02.
            if (!entry.purpose.empty())
                out.type += "/" + entry.purpose;
            out.file = entry.file;
            MapReader(elements, out).Transaction(*transaction, 0);
            if (out.lines.empty())
                throw std::runtime_error(nxsl::PathText(folder / entry.file) + ": no ST_LOOP");
        }
    }
};

void Pyx12Structure::Read(const fs::path &folder) {
    Pyx12Reader::Read(*this, folder);
}

// Parses maps.xml to learn the names but opens none of the maps, so a file in the result is named,
// not known to exist.
std::vector<fs::path> Pyx12Structure::Inputs(const fs::path &folder) {
    std::vector<fs::path> inputs{folder / "maps.xml", folder / "dataele.xml"};
    for (const MapEntry &entry : Entries(folder))
        inputs.push_back(folder / entry.file);
    return inputs;
}

} // namespace nxdict
