/*
 * Reads the dictionary's structure tables into linked rules in memory and answers lookups on them.
 * Load works from the bottom up: codes first, then components, segments and message tables,
 * because each stage looks up what the earlier ones stored. A last pass over the message trees
 * gives groups their tags and points segment uses at their definitions. The links are plain
 * pointers into the library's own maps, whose entries keep their addresses as the maps grow, so
 * they hold as long as the library lives.
 */
#include "engine/structure/StructureLibrary.h"

#include "storage/Connection.h"
#include "storage/Query.h"

#include <vector>

namespace nxst {

namespace {

//! Rows of the service segments (UNH, UNS, UNT) hold in every directory.
const char *const kServiceDirectory = "service";

//! X12 rows belong to one segment use (useId above 0): their codes and components are keyed by the use and the
//! element's position label ("12/NM101"); EDIFACT rows by the element's id.
std::string UseKey(long use, const std::string &id) {
    return use > 0 ? std::to_string(use) + "/" + id : id;
}

// Pads to at least two digits: 7 gives "07", 12 gives "12", and 100 stays "100".
std::string TwoDigits(int n) {
    std::string text = std::to_string(n);
    if (text.size() < 2)
        text.insert(text.begin(), '0');
    return text;
}

// Expects id, status, repeats, type, minimum and maximum length in consecutive columns from
// `first`. The repeats column is passed over here; the segment loader reads it itself, and the
// component query selects a constant 1 to keep the same layout.
ElementRule Rule(nxsl::Query &query, int first) {
    ElementRule rule;
    rule.id = query.GetTextOrEmpty(first);
    const std::string_view status = query.GetTextOrEmpty(first + 1);
    rule.mandatory = status == "M" || status == "R";
    rule.excluded = status == "N";
    rule.type = query.GetTextOrEmpty(first + 3);
    rule.minLength = query.GetInt(first + 4);
    rule.maxLength = query.GetInt(first + 5);
    return rule;
}

} // namespace

std::shared_ptr<const StructureLibrary> StructureLibrary::Load(const std::string &path) {
    auto library = std::make_shared<StructureLibrary>();
    nxsl::Connection connection(path);
    nxsl::Query query(connection);
    if (!query.Exists("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'structMessages'"))
        return library;

    // The tables of an earlier version have no X12 columns; their rows are all EDIFACT's.
    const bool x12 = query.Exists("SELECT 1 FROM pragma_table_info('structMessages') WHERE name = 'useId'");
    // Constants stand in for the absent columns, so the column numbers used below fit both table
    // layouts. A use of 0 then sends each row down the EDIFACT path.
    const std::string use = x12 ? "useId" : "0", name = x12 ? "name" : "''", loop = x12 ? "loopId" : "''";

    query.Prepare("%s",
                  std::string("SELECT directory, elemId, code, " + use + " FROM structCodes ORDER BY rowid").c_str());
    while (query.Step()) {
        // The code sets must be complete before the next loops run, since those take pointers to
        // them and a set is found only if it is already there.
        library->codes[{query.GetTextOrEmpty(0), UseKey(query.GetInt64(3), query.GetTextOrEmpty(1))}].emplace(
            query.GetTextOrEmpty(2));
    }

    // Needed only during loading: segment elements receive copies of these lists, and the copied
    // rules still point at the library's code sets.
    std::map<Key, std::vector<ElementRule>> components;
    query.Prepare("%s", std::string("SELECT directory, elemId, subelemId, status, 1, type, minLength, maxLength, " +
                                    use + ", " + name + ", countId FROM structComponents ORDER BY rowid")
                            .c_str());
    while (query.Step()) {
        const std::string directory = query.GetTextOrEmpty(0);
        const long use = static_cast<long>(query.GetInt64(8));
        ElementRule rule = Rule(query, 2);
        rule.name = query.GetTextOrEmpty(9);
        const std::string composite = query.GetTextOrEmpty(1);
        // For use 12, composite "SV101" and count 2 the key is "12/SV101-02"; with use 0 it is
        // just the component's own id.
        const std::string codeKey =
            use > 0 ? UseKey(use, composite + "-" + TwoDigits(query.GetInt(10))) : UseKey(use, rule.id);
        const auto found = library->codes.find({directory, codeKey});
        if (found != library->codes.end())
            rule.codes = &found->second;
        rule.open = directory == kServiceDirectory;
        components[{directory, UseKey(use, composite)}].push_back(std::move(rule));
    }

    query.Prepare("%s", std::string("SELECT directory, segmId, elemId, status, repeats, type, minLength, maxLength, " +
                                    use + ", " + name + ", countId FROM structSegments ORDER BY rowid")
                            .c_str());
    while (query.Step()) {
        const Key key{query.GetTextOrEmpty(0), query.GetTextOrEmpty(1)};
        const long use = static_cast<long>(query.GetInt64(8));
        ElementRule rule = Rule(query, 2);
        rule.repeats = query.GetInt(4);
        rule.name = query.GetTextOrEmpty(9);
        rule.open = key.first == kServiceDirectory;
        // For use 12, tag "NM1" and count 1 the label is "NM101", looked up as "12/NM101". With
        // use 0 the label is the element's id.
        const std::string label = use > 0 ? key.second + TwoDigits(query.GetInt(10)) : rule.id;
        // An empty type marks a composite, which gets components; an element with a type gets
        // codes instead. When nothing is found the rule stays without them.
        if (rule.type.empty()) {
            const auto found = components.find({key.first, UseKey(use, label)});
            if (found != components.end())
                rule.components = found->second;
        } else if (const auto found = library->codes.find({key.first, UseKey(use, label)});
                   found != library->codes.end()) {
            rule.codes = &found->second;
        }
        // X12 definitions are kept per use, so one tag can have different elements at different
        // places; EDIFACT has one definition per directory and tag. Rows append in rowid order,
        // which therefore sets the element positions.
        SegmentRule &segment = use > 0 ? library->uses[{key.first, use}] : library->segments[key];
        segment.tag = key.second;
        segment.elements.push_back(std::move(rule));
    }

    query.Prepare("%s", std::string("SELECT directory, messageType, depth, segmId, groupNumber, status, maxUse, " +
                                    loop + ", " + use + " FROM structMessages ORDER BY rowid")
                            .c_str());
    std::vector<TableNode *> open; // the message's root and the groups that stand open
    while (query.Step()) {
        const Key key{query.GetTextOrEmpty(0), query.GetTextOrEmpty(1)};
        auto [entry, added] = library->messages.try_emplace(key);
        MessageStructure &message = entry->second;
        if (added) {
            message.directory = key.first;
            message.type = key.second;
            // The stack restarts only at a message's first row, so the rows of one message must
            // stand together in the table, in order.
            open.assign(1, &message.root);
        }
        const auto depth = static_cast<std::size_t>(query.GetInt(2));
        // Depth counts the groups around a row. With the root and two groups open, a row of depth
        // 1 pops the inner group and lands in the outer one; depth 0 leaves only the root.
        while (open.size() > depth + 1)
            open.pop_back();
        // Growing this vector may move its elements, but none of them is on the stack: any group
        // opened here earlier was popped above. The remaining pointers lead to ancestors, which
        // stay where they are.
        TableNode &node = open.back()->children.emplace_back();
        node.tag = query.GetTextOrEmpty(3);
        node.group = query.GetInt(4);
        // Only "M" counts as mandatory here, while element rules accept "R" as well.
        node.mandatory = std::string_view(query.GetTextOrEmpty(5)) == "M";
        node.maxUse = static_cast<long>(query.GetInt64(6));
        node.loop = query.GetTextOrEmpty(7);
        node.use = static_cast<long>(query.GetInt64(8));
        // An X12 segment that its guide never uses still tells its tag as defined.
        if (node.use > 0 && !node.tag.empty())
            library->x12Tags.emplace(key.first, node.tag);
        if (node.group != 0)
            open.push_back(&node);
    }
    // A group is told by its first segment; each use points at its segment's definition.
    struct Link {
        const StructureLibrary &library;
        const std::string &directory;
        void operator()(TableNode &node) const {
            // Children come first, so that a group whose first line is itself a group takes a tag
            // that is already settled.
            for (TableNode &child : node.children)
                (*this)(child);
            if (node.group != 0 && !node.children.empty())
                node.tag = node.children.front().tag;
            else if (node.group == 0 && node.use > 0)
                node.segment = library.Use(directory, node.use);
            else if (node.group == 0)
                node.segment = library.Segment(directory, node.tag);
            // The key is computed after the tag, because a group's tag may have just changed.
            node.key = TagKey(node.tag);
        }
    };
    // Runs after the last row is read, when every segment definition is in place. The root is not
    // linked itself, only its lines.
    for (auto &[key, message] : library->messages) {
        for (TableNode &child : message.root.children)
            Link{*library, key.first}(child);
    }
    return library;
}

const MessageStructure *StructureLibrary::Find(const std::string &directory, const std::string &type) const {
    const auto found = messages.find({directory, type});
    return found == messages.end() ? nullptr : &found->second;
}

// Looks in the given directory alone, with no fallback to the service segments.
const SegmentRule *StructureLibrary::Use(const std::string &directory, long use) const {
    const auto found = uses.find({directory, use});
    return found == uses.end() ? nullptr : &found->second;
}

bool StructureLibrary::DefinesX12(const std::string &directory, const std::string &tag) const {
    return x12Tags.count({directory, tag}) > 0;
}

const SegmentRule *StructureLibrary::Segment(const std::string &directory, const std::string &tag) const {
    auto found = segments.find({directory, tag});
    // The directory's own definition wins; the service rows serve only tags it does not define.
    if (found == segments.end())
        found = segments.find({kServiceDirectory, tag});
    return found == segments.end() ? nullptr : &found->second;
}

} // namespace nxst
