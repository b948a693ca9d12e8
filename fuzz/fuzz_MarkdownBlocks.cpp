// Feeds arbitrary text to the Markdown block grammar and the plain-text
// export: they must never crash or hang, and every block must keep its
// kind's contract.
#include "controls/markdown/MarkdownInlineEngine.h"

#include <QString>

#include <cstddef>
#include <cstdint>

using Ostrane::Controls::MarkdownInlineEngine;
using Ostrane::Controls::MdBlock;
using Ostrane::Controls::MdBlockKind;

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void CheckBlock(const MdBlock& block)
{
    Require(!block.Signature().isEmpty());
    switch (block.Kind) {
    case MdBlockKind::Heading:
        Require(block.Level >= 1 && block.Level <= 6);
        break;
    case MdBlockKind::List:
        Require(!block.Items.isEmpty());
        for (const auto& item : block.Items)
            Require(item.Marker.endsWith(u' ') && item.Level >= 0);
        break;
    case MdBlockKind::Table:
        Require(block.Rows.size() >= 2);
        for (const QString& row : block.Rows)
            Require(MarkdownInlineEngine::IsTableRow(row));
        Require(MarkdownInlineEngine::IsTableSeparator(block.Rows.at(1)));
        break;
    case MdBlockKind::Paragraph:
        Require(!block.Text.isEmpty());
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const MdBlock& block : MarkdownInlineEngine::ParseBlocks(text))
        CheckBlock(block);
    MarkdownInlineEngine::StripMarkdown(text);
    MarkdownInlineEngine::DecodeHtmlEntities(text);
    return 0;
}
