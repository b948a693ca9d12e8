#include "core/toolbar/ToolbarScenes.h"

#include "core/settings/AppSettings.h"
#include "core/toolbar/ToolbarRegistry.h"

#include <QHash>

namespace Ostrane::Core {
namespace {

const QHash<QString, ToolbarButtonInfo>& ExtraButtons()
{
    static const QHash<QString, ToolbarButtonInfo> buttons = [] {
        const std::pair<const char16_t*, const char16_t*> table[] = {
            {u"clearall", u"清除全部标注"},
            {u"quality", u"画质"},
            {u"countdown", u"倒计时"},
            {u"audio", u"声音"},
            {u"keymouse", u"键鼠操作"},
            {u"fx", u"键鼠操作"},
            {u"start", u"开始录制"},
            {u"pause", u"暂停／继续"},
            {u"restart", u"重新录制"},
            {u"finish", u"完成"},
            {u"close", u"关闭"},
            {u"copy", u"复制"},
            {u"playback", u"播放控制"},
            {u"export", u"导出选项"},
            {u"axis", u"滚动轴向"},
            {u"autoscroll", u"自动滚动"},
            {u"trim", u"手动裁剪"},
        };
        QHash<QString, ToolbarButtonInfo> byId;
        for (const auto& [id, label] : table)
            byId.insert(QString::fromUtf16(id), {QString::fromUtf16(id), QString::fromUtf16(label)});
        return byId;
    }();
    return buttons;
}

QString AppSettings::*LayoutField(ToolbarScene scene)
{
    switch (scene) {
    case ToolbarScene::Capture:
        return &AppSettings::ToolbarLayout;
    case ToolbarScene::StickerAnnotation:
        return &AppSettings::StickerAnnotationToolbarLayout;
    case ToolbarScene::RecordPreparation:
        return &AppSettings::RecordPreparationToolbarLayout;
    case ToolbarScene::RecordControl:
        return &AppSettings::RecordControlToolbarLayout;
    case ToolbarScene::VideoPreview:
        return &AppSettings::VideoPreviewToolbarLayout;
    case ToolbarScene::LongScroll:
        break;
    }
    return &AppSettings::LongScrollToolbarLayout;
}

QString AppSettings::*GroupsField(ToolbarScene scene)
{
    switch (scene) {
    case ToolbarScene::Capture:
        return &AppSettings::ToolbarGroups;
    case ToolbarScene::StickerAnnotation:
        return &AppSettings::StickerAnnotationToolbarGroups;
    case ToolbarScene::RecordPreparation:
        return &AppSettings::RecordPreparationToolbarGroups;
    case ToolbarScene::RecordControl:
        return &AppSettings::RecordControlToolbarGroups;
    case ToolbarScene::VideoPreview:
        return &AppSettings::VideoPreviewToolbarGroups;
    case ToolbarScene::LongScroll:
        break;
    }
    return &AppSettings::LongScrollToolbarGroups;
}

} // namespace

const QList<ToolbarSceneDefinition>& ToolbarScenes::Definitions()
{
    static const QList<ToolbarSceneDefinition> definitions{
        {ToolbarScene::Capture, QStringLiteral("截图"), ToolbarRegistry::DefaultLayout(), {}, {}},
        {ToolbarScene::StickerAnnotation,
         QStringLiteral("贴图标注"),
         QStringLiteral("mosaic,spotlight,|,brush,arrow,text,rectangle,counter,eraser,clearall,undo"),
         {},
         {QStringLiteral("brush"), QStringLiteral("arrow"), QStringLiteral("text"), QStringLiteral("rectangle"),
          QStringLiteral("counter"), QStringLiteral("mosaic"), QStringLiteral("spotlight"), QStringLiteral("eraser")}},
        {ToolbarScene::RecordPreparation,
         QStringLiteral("录屏准备"),
         QStringLiteral("quality,|,countdown,|,audio,keymouse,|,start"),
         {QStringLiteral("start")},
         {}},
        {ToolbarScene::RecordControl,
         QStringLiteral("录制中"),
         QStringLiteral(
             "fx,|,brush,arrow,text,rectangle,counter,spotlight,eraser,|,clearall,undo,|,pause,restart,finish"),
         {QStringLiteral("finish")},
         {}},
        {ToolbarScene::VideoPreview,
         QStringLiteral("录屏预览"),
         QStringLiteral("playback,|,export,|,copy,quicksave,saveas,close"),
         {QStringLiteral("close")},
         {QStringLiteral("copy"), QStringLiteral("quicksave"), QStringLiteral("saveas")}},
        {ToolbarScene::LongScroll,
         QStringLiteral("长截图"),
         QStringLiteral("axis,autoscroll,|,trim,sticker,quicksave,saveas,cancel,finish"),
         {QStringLiteral("cancel"), QStringLiteral("finish")},
         {}},
    };
    return definitions;
}

const ToolbarSceneDefinition& ToolbarScenes::Definition(ToolbarScene scene)
{
    return Definitions()[static_cast<qsizetype>(scene)];
}

const ToolbarButtonInfo* ToolbarScenes::Find(const QString& id)
{
    if (const ToolbarButtonInfo* button = ToolbarRegistry::Find(id))
        return button;
    const auto found = ExtraButtons().constFind(id.toLower());
    return found == ExtraButtons().constEnd() ? nullptr : &*found;
}

QString ToolbarScenes::SettingKey(ToolbarScene scene)
{
    switch (scene) {
    case ToolbarScene::Capture:
        return QStringLiteral("ToolbarLayout");
    case ToolbarScene::StickerAnnotation:
        return QStringLiteral("StickerAnnotationToolbarLayout");
    case ToolbarScene::RecordPreparation:
        return QStringLiteral("RecordPreparationToolbarLayout");
    case ToolbarScene::RecordControl:
        return QStringLiteral("RecordControlToolbarLayout");
    case ToolbarScene::VideoPreview:
        return QStringLiteral("VideoPreviewToolbarLayout");
    case ToolbarScene::LongScroll:
        break;
    }
    return QStringLiteral("LongScrollToolbarLayout");
}

QString ToolbarScenes::GroupsKey(ToolbarScene scene)
{
    if (scene == ToolbarScene::Capture)
        return QStringLiteral("ToolbarGroups");
    return SettingKey(scene).replace(QLatin1String("Layout"), QLatin1String("Groups"));
}

QString ToolbarScenes::Read(const AppSettings& settings, ToolbarScene scene)
{
    return settings.*LayoutField(scene);
}

QString ToolbarScenes::ReadGroups(const AppSettings& settings, ToolbarScene scene)
{
    return settings.*GroupsField(scene);
}

QString ToolbarScenes::Write(AppSettings& settings, ToolbarScene scene, const QString& layout)
{
    const QString stored = Definition(scene).Normalize(layout);
    settings.*LayoutField(scene) = stored;
    if (scene == ToolbarScene::LongScroll)
        settings.LongScrollStickerMigrated = true;
    return stored;
}

QString ToolbarScenes::WriteGroups(AppSettings& settings, ToolbarScene scene, const QString& library,
                                   bool excludeBarTools)
{
    const ToolbarSceneDefinition& definition = Definition(scene);
    QStringList bar;
    if (excludeBarTools)
        bar = definition.Parse(Read(settings, scene));
    const QString stored = definition.ParseLibrary(library, excludeBarTools ? &bar : nullptr).join(u',');
    settings.*GroupsField(scene) = stored;
    return stored;
}

} // namespace Ostrane::Core
