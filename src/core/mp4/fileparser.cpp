/*
 * The base class's open, read, parse and search operations read, accept or find nothing, and Open
 * always refuses as Unsupported. Everything else builds on them: the searches reach a node's
 * children only through ChildrenOf, which builds them once and keeps them in the node. Close and
 * TakeNodeBudget share the node count, which Close resets to 0.
 */
#include "core/mp4/fileparser.h"

#include "core/base/utf8text.h"

#include <algorithm>

void CFileParser::FindNodesIn(NodeList&, const std::vector<FileNode>&, std::string_view) {}

void CFileParser::FindNodes(NodeList& out, std::string_view type) {
    FindNodesIn(out, rootNodes, type);
}

Expected<void> CFileParser::Open(const std::filesystem::path& path) {
    return Refusal(ErrorCode::Unsupported, "No reader for " + path.string());
}

bool CFileParser::ReadBytes(std::int64_t, std::span<std::uint8_t>) {
    return false;
}

std::optional<std::uint32_t> CFileParser::ReadInt32(std::int64_t) {
    return std::nullopt;
}

bool CFileParser::IsValidStructure(const std::vector<FileNode>&) {
    return false;
}

bool CFileParser::ParseNodes(std::int64_t, std::vector<FileNode>&, std::int64_t, std::int32_t) {
    return false;
}

// The flag is set before parsing, so a node whose parse finds nothing or fails is never parsed
// again. A node at depth maxDepth gets no children: with the default 32, a node at depth 31 gets
// children at depth 32, and those get none.
const std::vector<FileNode>& CFileParser::ChildrenOf(const FileNode& node) {
    if (!node.childrenBuilt_) {
        node.childrenBuilt_ = true;
        if (node.Depth() < limits_.maxDepth) {
            ParseNodes(node.PayloadOffset(), node.children, node.End(), node.Depth() + 1);
        }
    }
    return node.children;
}

NodeList CFileParser::FindNodesBelow(const FileNode& node, std::string_view type) {
    NodeList out;
    FindNodesIn(out, ChildrenOf(node), type);
    return out;
}

NodeList CFileParser::FindChildNodes(const FileNode& node, std::string_view type) {
    NodeList out;
    for (const FileNode& child : ChildrenOf(node)) {
        if (child.type == type) {
            out.push_back(&child);
        }
    }
    return out;
}

bool CFileParser::HasChildNode(const FileNode& node, std::string_view type) {
    const std::vector<FileNode>& children = ChildrenOf(node);
    return std::any_of(children.begin(), children.end(),
                       [type](const FileNode& child) { return child.type == type; });
}

void CFileParser::Close() {
    rootNodes.clear();
    file.reset();
    fileSize = 0;
    nodeCount_ = 0;
}

// The detail goes through utf8text::Printable because it may quote bytes taken from the file.
Error CFileParser::Refusal(ErrorCode code, const std::string& detail) {
    return {code, utf8text::Printable(detail)};
}

// The check comes before the increment, so with the default maxNodes of 1 << 20, call number
// 1,048,577 fails and the count stays at the limit.
bool CFileParser::TakeNodeBudget() {
    if (nodeCount_ >= limits_.maxNodes) {
        return false;
    }
    ++nodeCount_;
    return true;
}
