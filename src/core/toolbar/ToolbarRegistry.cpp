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

struct ButtonRow
{
    const char16_t* Id;
    const char16_t* Label;
    bool Filled;
    double Scale;
    const char16_t* Color;
    const char16_t* Icon;
};

// Icons on a 24-unit square unless said otherwise.
QList<ToolbarButtonInfo> BuildButtons()
{
    const ButtonRow table[] = {
        {u"aivision", u"AI 识图", true, 1.0, nullptr,
         u"M12,2 L14.2,8.6 L21,9.2 L15.8,13.6 L17.4,20.4 L12,16.8 L6.6,20.4 L8.2,13.6 L3,9.2 L9.8,8.6 Z"},
        {u"mosaic", u"马赛克", true, 0.906, nullptr,
         u"F0 M 7 4 H 17 A 3 3 0 0 1 20 7 V 17 A 3 3 0 0 1 17 20 H 7 A 3 3 0 0 1 4 17 V 7 A 3 3 0 0 1 7 4 Z "
         u"M 12 12 H 20 V 7 A 3 3 0 0 0 17 4 H 12 Z M 12 12 H 4 V 17 A 3 3 0 0 0 7 20 H 12 Z"},
        {u"spotlight", u"聚光灯", true, 1.0, nullptr,
         u"M 7 4 H 17 A 3 3 0 0 1 20 7 V 17 A 3 3 0 0 1 17 20 H 7 A 3 3 0 0 1 4 17 V 7 A 3 3 0 0 1 7 4 Z "
         u"M 12 8 A 4 4 0 1 0 12 16 A 4 4 0 1 0 12 8 Z"},
        {u"longscroll", u"长截图", false, 1.0, nullptr,
         u"M 4 10 V 7 A 3 3 0 0 1 7 4 H 17 A 3 3 0 0 1 20 7 V 10 M 10 18 A 2 2 0 1 1 6 18 A 2 2 0 1 1 10 18 "
         u"M 18 18 A 2 2 0 1 1 14 18 A 2 2 0 1 1 18 18 M 9.3 16.4 L 16.5 7.5 M 14.7 16.4 L 7.5 7.5"},
        // On a 16-unit square.
        {u"record", u"录屏", true, 1.1125, nullptr,
         u"M 16,8 A 8,8 0 1 1 0,8 A 8,8 0 1 1 16,8 Z M 1.8,8 A 6.2,6.2 0 1 0 14.2,8 A 6.2,6.2 0 1 0 1.8,8 Z "
         u"M 11.2,8 A 3.2,3.2 0 1 1 4.8,8 A 3.2,3.2 0 1 1 11.2,8 Z"},
        {u"ocr", u"文字识别", false, 1.0, nullptr,
         u"M 8 4 H 7 A 3 3 0 0 0 4 7 V 8 M 16 4 H 17 A 3 3 0 0 1 20 7 V 8 M 20 16 V 17 A 3 3 0 0 1 17 20 H 16 "
         u"M 8 20 H 7 A 3 3 0 0 1 4 17 V 16 M 12 7 L 8.5 17 M 12 7 L 15.5 17 M 10 13 H 14"},
        {u"translate", u"翻译", false, 1.0, nullptr,
         u"M 16 4 H 17 A 3 3 0 0 1 20 7 V 8 M 8 20 H 7 A 3 3 0 0 1 4 17 V 16 M 4 7 H 12 V 11 H 4 Z M 8 4 V 15 "
         u"M 16 10 L 12 20 M 16 10 L 20 20 M 14 15 H 18"},
        {u"matting", u"智能抠图", true, 1.1125, nullptr,
         u"M12,3 A5,5 0 1 1 12,13 A5,5 0 1 1 12,3 Z M4,21 C4,16.6 7.6,14.5 12,14.5 C16.4,14.5 20,16.6 20,21 Z"},
        {u"brush", u"画笔", false, 1.0, nullptr,
         u"M 4 20 L 4 16 L 16 4 A 2.8 2.8 0 0 1 20 8 L 8 20 Z M 14.5 5.5 L 18.5 9.5 M 4 16 L 8 20 M 4 20 L 6 18"},
        {u"arrow", u"箭头", false, 1.0, nullptr, u"M 4 20 L 20 4 M 10 4 H 20 V 14"},
        {u"text", u"文本", false, 1.0, nullptr, u"M 4 20 L 10 6 A 2 2 0 0 1 14 6 L 20 20 M 8 14 H 16"},
        {u"rectangle", u"形状", false, 1.0, nullptr,
         u"M 7 4 H 11 A 3 3 0 0 1 14 7 V 11 A 3 3 0 0 1 11 14 H 7 A 3 3 0 0 1 4 11 V 7 A 3 3 0 0 1 7 4 Z "
         u"M 20 15 A 5 5 0 1 1 10 15 A 5 5 0 1 1 20 15 Z"},
        {u"counter", u"序号", false, 1.0, nullptr,
         u"M 20 12 A 8 8 0 1 1 4 12 A 8 8 0 1 1 20 12 Z M 10 9 L 12 8 V 16 M 10 16 H 14"},
        {u"watermark", u"水印", false, 1.0, nullptr, u"M 4 12 L 12 4 M 4 20 L 20 4 M 12 20 L 20 12"},
        // On a 1024-unit square.
        {u"eraser", u"橡皮擦", true, 1.0, nullptr,
         u"F0 M576,128 L896,448 L480,864 H256 L96,704 Z M352,384 L640,672 L480,832 H288 L192,736 Z "
         u"M544,864 H928 V928 H544 Z"},
        {u"undo", u"撤销", false, 1.0, nullptr,
         u"M 9 10 L 4 15 L 9 20 M 4 15 H 14.5 A 5.5 5.5 0 0 0 20 9.5 A 5.5 5.5 0 0 0 14.5 4 H 10"},
        // A pin; the long-scroll bar pins with the same icon.
        {u"sticker", u"贴图", true, 1.0, nullptr, u"M16,12V4H17V2H7V4H8V12L6,14V16H11.2V22H12.8V16H18V14L16,12Z"},
        {u"quicksave", u"快速保存", false, 1.0, nullptr,
         u"M 12 4 V 14 M 7 9 L 12 14 L 17 9 M 4 15 V 17 A 3 3 0 0 0 7 20 H 17 A 3 3 0 0 0 20 17 V 15"},
        {u"saveas", u"另存为", true, 1.0, nullptr,
         u"M15,9H5V5H15M12,19A3,3 0 0,1 9,16A3,3 0 0,1 12,13A3,3 0 0,1 15,16A3,3 0 0,1 12,19M17,3H5C3.89,3 3,3.9 "
         u"3,5V19A2,2 0 0,0 5,21H19A2,2 0 0,0 21,19V7L17,3Z"},
        {u"cancel", u"取消", false, 1.0, u"#FF5555", u"M 5 5 L 19 19 M 19 5 L 5 19"},
        {u"confirm", u"完成", false, 1.0, u"#07C160", u"M 4 13 L 10 19 L 20 4"},
    };
    QList<ToolbarButtonInfo> buttons;
    for (const ButtonRow& row : table) {
        buttons.append({QString::fromUtf16(row.Id), QString::fromUtf16(row.Label), QString::fromUtf16(row.Icon),
                        row.Color ? std::optional<QString>(QString::fromUtf16(row.Color)) : std::nullopt, row.Scale,
                        row.Filled});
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
