#include "engine/structure/StructureLibrary.h"

#include "storage/Connection.h"
#include "storage/Query.h"

#include <vector>

namespace nxst {

namespace {

//! Rows of the service segments (UNH, UNS, UNT) hold in every directory.
const char *const kServiceDirectory = "service";

ElementRule Rule(nxsl::Query &query, int first) {
    ElementRule rule;
    rule.id = query.GetTextOrEmpty(first);
    rule.mandatory = std::string_view(query.GetTextOrEmpty(first + 1)) == "M";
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

    query.Prepare("SELECT directory, elemId, code FROM structCodes ORDER BY rowid");
    while (query.Step())
        library->codes[{query.GetTextOrEmpty(0), query.GetTextOrEmpty(1)}].emplace(query.GetTextOrEmpty(2));

    std::map<Key, std::vector<ElementRule>> components;
    query.Prepare("SELECT directory, elemId, subelemId, status, 1, type, minLength, maxLength FROM structComponents "
                  "ORDER BY rowid");
    while (query.Step()) {
        const std::string directory = query.GetTextOrEmpty(0);
        ElementRule rule = Rule(query, 2);
        const auto found = library->codes.find({directory, rule.id});
        if (found != library->codes.end())
            rule.codes = &found->second;
        rule.open = directory == kServiceDirectory;
        components[{directory, query.GetTextOrEmpty(1)}].push_back(std::move(rule));
    }

    query.Prepare("SELECT directory, segmId, elemId, status, repeats, type, minLength, maxLength FROM structSegments "
                  "ORDER BY rowid");
    while (query.Step()) {
        const Key key{query.GetTextOrEmpty(0), query.GetTextOrEmpty(1)};
        ElementRule rule = Rule(query, 2);
        rule.repeats = query.GetInt(4);
        rule.open = key.first == kServiceDirectory;
        if (rule.type.empty()) {
            const auto found = components.find({key.first, rule.id});
            if (found != components.end())
                rule.components = found->second;
        } else if (const auto found = library->codes.find({key.first, rule.id}); found != library->codes.end()) {
            rule.codes = &found->second;
        }
        SegmentRule &segment = library->segments[key];
        segment.tag = key.second;
        segment.elements.push_back(std::move(rule));
    }

    query.Prepare("SELECT directory, messageType, depth, segmId, groupNumber, status, maxUse FROM structMessages "
                  "ORDER BY rowid");
    std::vector<TableNode *> open; // the message's root and the groups that stand open
    while (query.Step()) {
        const Key key{query.GetTextOrEmpty(0), query.GetTextOrEmpty(1)};
        auto [entry, added] = library->messages.try_emplace(key);
        MessageStructure &message = entry->second;
        if (added) {
            message.directory = key.first;
            message.type = key.second;
            open.assign(1, &message.root);
        }
        const auto depth = static_cast<std::size_t>(query.GetInt(2));
        while (open.size() > depth + 1)
            open.pop_back();
        TableNode &node = open.back()->children.emplace_back();
        node.tag = query.GetTextOrEmpty(3);
        node.group = query.GetInt(4);
        node.mandatory = std::string_view(query.GetTextOrEmpty(5)) == "M";
        node.maxUse = static_cast<long>(query.GetInt64(6));
        if (node.group != 0)
            open.push_back(&node);
    }
    // A group is told by its first segment; each use points at its segment's definition.
    struct Link {
        const StructureLibrary &library;
        const std::string &directory;
        void operator()(TableNode &node) const {
            for (TableNode &child : node.children)
                (*this)(child);
            if (node.group != 0 && !node.children.empty())
                node.tag = node.children.front().tag;
            else if (node.group == 0)
                node.segment = library.Segment(directory, node.tag);
            node.key = TagKey(node.tag);
        }
    };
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

const SegmentRule *StructureLibrary::Segment(const std::string &directory, const std::string &tag) const {
    auto found = segments.find({directory, tag});
    if (found == segments.end())
        found = segments.find({kServiceDirectory, tag});
    return found == segments.end() ? nullptr : &found->second;
}

} // namespace nxst
