#include "core/toolbar/ToolbarRegistry.h"

#include "base/logging/AppLogger.h"

#include <QHash>

#include <algorithm>

namespace Ostrane::Core {
namespace {

const QString Divider = QStringLiteral("|");

bool ContainsIgnoringCase(const QStringList& list, const QString& id)
{
    return list.contains(id, Qt::CaseInsensitive);
}

bool EndsWithDivider(const QStringList& list)
{
    return !list.isEmpty() && list.constLast() == Divider;
}

void AppendDivider(QStringList& list)
{
    if (!list.isEmpty() && !EndsWithDivider(list))
        list.append(Divider);
}

void RemoveTrailingDividers(QStringList& list)
{
    while (EndsWithDivider(list))
        list.removeLast();
}

int IdCount(const QStringList& members)
{
    return static_cast<int>(
        std::count_if(members.begin(), members.end(), [](const QString& m) { return m != Divider; }));
}

QList<ToolbarButtonInfo> BuildButtons()
{
    const std::pair<const char16_t*, const char16_t*> table[] = {
        {u"aivision", u"AI 识图"}, {u"mosaic", u"马赛克"},      {u"spotlight", u"聚光灯"}, {u"longscroll", u"长截图"},
        {u"record", u"录屏"},      {u"ocr", u"文字识别"},       {u"translate", u"翻译"},   {u"matting", u"智能抠图"},
        {u"brush", u"画笔"},       {u"arrow", u"箭头"},         {u"text", u"文本"},        {u"rectangle", u"形状"},
        {u"counter", u"序号"},     {u"watermark", u"水印"},     {u"eraser", u"橡皮擦"},    {u"undo", u"撤销"},
        {u"sticker", u"贴图"},     {u"quicksave", u"快速保存"}, {u"saveas", u"另存为"},    {u"cancel", u"取消"},
        {u"confirm", u"完成"},
    };
    QList<ToolbarButtonInfo> buttons;
    // The long-scroll bar pins with the same icon.
    const QString stickerIcon = QStringLiteral("M16,12V4H17V2H7V4H8V12L6,14V16H11.2V22H12.8V16H18V14L16,12Z");
    for (const auto& [id, label] : table) {
        const QString name = QString::fromUtf16(id);
        buttons.append({name, QString::fromUtf16(label), name == u"sticker" ? stickerIcon : QString()});
    }
    return buttons;
}

const QHash<QString, qsizetype>& ButtonIndex()
{
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> byId;
        const auto& buttons = ToolbarRegistry::Buttons();
        for (qsizetype i = 0; i < buttons.size(); ++i)
            byId.insert(buttons[i].Id, i);
        return byId;
    }();
    return index;
}

ToolbarRegistry::Resolver OrDefault(const ToolbarRegistry::Resolver& resolver)
{
    return resolver ? resolver : ToolbarRegistry::Resolver(&ToolbarRegistry::Find);
}

// Cleaning steps shared by GroupMembers and CleanGroup.
QStringList CleanMembers(const QStringList& pieces, const ToolbarRegistry::Resolver& resolver)
{
    const ToolbarRegistry::Resolver resolve = OrDefault(resolver);
    QStringList members;
    for (const QString& piece : pieces) {
        if (piece == Divider) {
            AppendDivider(members);
            continue;
        }
        const ToolbarButtonInfo* button = resolve(piece);
        if (button != nullptr && !ContainsIgnoringCase(members, button->Id))
            members.append(button->Id);
    }
    RemoveTrailingDividers(members);
    return members;
}

// Ids and dividers of a layout without groups, as Parse reads them.
QStringList PlainTokens(const QString& layout, QStringList& used)
{
    QStringList result;
    for (const QString& rawPiece : layout.split(u',', Qt::SkipEmptyParts)) {
        const QString piece = rawPiece.trimmed();
        if (piece.isEmpty())
            continue;
        if (piece == Divider) {
            AppendDivider(result);
            continue;
        }
        const ToolbarButtonInfo* button = ToolbarRegistry::Find(piece);
        if (button != nullptr && !ContainsIgnoringCase(used, button->Id)) {
            result.append(button->Id);
            used.append(button->Id);
        }
    }
    return result;
}

} // namespace

const QString& ToolbarRegistry::DefaultLayout()
{
    static const QString layout =
        QStringLiteral("aivision,|,mosaic,spotlight,longscroll,record,ocr,translate,matting,|,brush,arrow,text,"
                       "rectangle,counter,watermark,eraser,undo,|,sticker,quicksave,saveas,cancel,confirm");
    return layout;
}

const QList<ToolbarButtonInfo>& ToolbarRegistry::Buttons()
{
    static const QList<ToolbarButtonInfo> buttons = BuildButtons();
    return buttons;
}

const ToolbarButtonInfo* ToolbarRegistry::Find(const QString& id)
{
    QString key = id.toLower();
    if (key == QLatin1String("save"))
        key = QStringLiteral("quicksave");
    const auto found = ButtonIndex().constFind(key);
    return found == ButtonIndex().constEnd() ? nullptr : &Buttons()[*found];
}

bool ToolbarRegistry::IsNoGroupId(const QString& id)
{
    static const QStringList noGroup{QStringLiteral("saveas"), QStringLiteral("cancel"), QStringLiteral("confirm")};
    return ContainsIgnoringCase(noGroup, id);
}

bool ToolbarRegistry::IsGroupToken(const QString& token)
{
    return token.size() > 2 && token.startsWith(u'[') && token.endsWith(u']');
}

QStringList ToolbarRegistry::GroupMembers(const QString& token, const Resolver& resolver)
{
    if (!IsGroupToken(token))
        return {};
    QStringList pieces;
    for (const QString& piece : token.mid(1, token.size() - 2).split(u'+', Qt::SkipEmptyParts))
        pieces.append(piece.trimmed());
    return CleanMembers(pieces, resolver);
}

QStringList ToolbarRegistry::CleanGroup(const QStringList& members, const Resolver& resolver)
{
    return CleanMembers(members, resolver);
}

QString ToolbarRegistry::MakeGroupToken(const QStringList& members, const Resolver& resolver)
{
    return u'[' + CleanGroup(members, resolver).join(u'+') + u']';
}

QStringList ToolbarRegistry::ParseLibrary(const QString& library)
{
    QStringList result;
    if (library.trimmed().isEmpty())
        return result;
    QStringList used;
    for (const QString& rawPiece : library.split(u',', Qt::SkipEmptyParts)) {
        const QString piece = rawPiece.trimmed();
        if (!IsGroupToken(piece))
            continue;
        QStringList group;
        for (const QString& member : GroupMembers(piece)) {
            if (member == Divider) {
                AppendDivider(group);
            } else if (!IsNoGroupId(member) && !ContainsIgnoringCase(used, member)) {
                used.append(member);
                group.append(member);
            }
        }
        RemoveTrailingDividers(group);
        if (IdCount(group) >= 2)
            result.append(MakeGroupToken(group));
    }
    return result;
}

QString ToolbarRegistry::SerializeLibrary(const QStringList& groups)
{
    QStringList kept;
    for (const QString& group : groups) {
        if (IsGroupToken(group))
            kept.append(group);
    }
    return kept.join(u',');
}

bool ToolbarRegistry::HasId(const QStringList& tokens, const QString& id)
{
    if (id == Divider)
        return false;
    for (const QString& token : tokens) {
        if (IsGroupToken(token)) {
            if (ContainsIgnoringCase(GroupMembers(token), id))
                return true;
        } else if (const ToolbarButtonInfo* button = Find(token);
                   button != nullptr && button->Id.compare(id, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

int ToolbarRegistry::SlotCount(const QStringList& tokens)
{
    return IdCount(tokens);
}

QStringList ToolbarRegistry::Parse(const QString& layout)
{
    const QString source = layout.trimmed().isEmpty() ? DefaultLayout() : layout;
    QStringList result;
    QStringList used;
    int groups = 0;
    for (const QString& rawPiece : source.split(u',', Qt::SkipEmptyParts)) {
        const QString piece = rawPiece.trimmed();
        if (piece.isEmpty())
            continue;
        if (piece == Divider) {
            AppendDivider(result);
            continue;
        }
        if (piece.startsWith(u'[') || piece.endsWith(u']')) {
            if (!IsGroupToken(piece)) {
                AppLogger::Warn(QStringLiteral("ToolbarRegistry: 工具栏布局串里的组语法不完整，已整体回退默认布局：") +
                                layout);
                return Parse(DefaultLayout());
            }
            QStringList group;
            QStringList movedOut;
            for (const QString& member : GroupMembers(piece)) {
                if (member == Divider) {
                    AppendDivider(group);
                } else if (!ContainsIgnoringCase(used, member)) {
                    used.append(member);
                    (IsNoGroupId(member) ? movedOut : group).append(member);
                }
            }
            RemoveTrailingDividers(group);
            if (IdCount(group) >= 2 && groups < 3) {
                result.append(MakeGroupToken(group));
                ++groups;
            } else {
                for (const QString& member : group) {
                    if (member == Divider)
                        AppendDivider(result);
                    else
                        result.append(member);
                }
            }
            result.append(movedOut);
            continue;
        }
        const ToolbarButtonInfo* button = Find(piece);
        if (button != nullptr && !ContainsIgnoringCase(used, button->Id)) {
            result.append(button->Id);
            used.append(button->Id);
        }
    }
    RemoveTrailingDividers(result);
    if (result.isEmpty()) {
        QStringList defaultUsed;
        return PlainTokens(DefaultLayout(), defaultUsed);
    }
    return result;
}

QString ToolbarRegistry::Normalize(const QString& layout)
{
    return Parse(layout).join(u',');
}

bool ToolbarRegistry::InsertTokenAfter(QStringList* tokens, const QString& id, const QStringList& anchors)
{
    if (tokens == nullptr || HasId(*tokens, id))
        return false;
    for (const QString& anchor : anchors) {
        for (qsizetype i = 0; i < tokens->size(); ++i) {
            const QString& token = tokens->at(i);
            const bool matches = token.compare(anchor, Qt::CaseInsensitive) == 0 ||
                                 (IsGroupToken(token) && ContainsIgnoringCase(GroupMembers(token), anchor));
            if (matches) {
                tokens->insert(i + 1, id);
                return true;
            }
        }
    }
    const qsizetype divider = tokens->indexOf(Divider);
    if (divider >= 0)
        tokens->insert(divider, id);
    else
        tokens->append(id);
    return true;
}

bool ToolbarRegistry::MigrateTokens(QStringList* tokens)
{
    return InsertTokenAfter(tokens, QStringLiteral("matting"), {QStringLiteral("translate"), QStringLiteral("ocr")});
}

} // namespace Ostrane::Core
