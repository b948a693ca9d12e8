#include "controls/ContinuousBorder.h"
#include "controls/LayoutProperties.h"
#include "controls/StyleClasses.h"
#include "controls/StyledPath.h"
#include "core/toolbar/ToolbarScenes.h"
#include "themes/ThemeResolver.h"
#include "windows/settings/ToolbarPoolIcon.h"
#include "windows/settings/ToolbarScenePreviews.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QTest>

#include <memory>
#include <optional>

using Ostrane::Controls::ContinuousBorder;
using Ostrane::Controls::LayoutProperties;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledPath;
using Ostrane::Core::ToolbarScene;
using Ostrane::Core::ToolbarScenes;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::ToolbarPoolIcon;
using Ostrane::Windows::ToolbarScenePreviews;

Q_DECLARE_METATYPE(ToolbarScene)

namespace {

const QString DividerKey = QString::fromLatin1(ToolbarScenePreviews::DividerKey);

QStringList ToolIds(ToolbarScene scene)
{
    QStringList ids;
    for (const auto& tool : ToolbarScenes::Definition(scene).Tools())
        ids.append(tool.Id);
    return ids;
}

// The paths an icon of the tool's control was copied from, found as the
// pool finds them.
QList<StyledPath*> VisiblePaths(QWidget* control)
{
    if (auto* path = qobject_cast<StyledPath*>(control))
        return {path};
    QList<StyledPath*> paths;
    for (StyledPath* path : control->findChildren<StyledPath*>()) {
        if (path->isVisibleTo(control))
            paths.append(path);
    }
    return paths;
}

} // namespace

// The editor's cache of each toolbar's real controls, built from the bars'
// own windows.
class tst_ToolbarScenePreviews : public QObject
{
    Q_OBJECT

private slots:
    void tableHoldsEveryToolOfTheScene_data();
    void tableHoldsEveryToolOfTheScene();
    void hostWindowsGoAndTheirControlsStay();
    void secondTakeMovesTheSameControl();
    void poolIconsExceptTheNamedOnes_data();
    void poolIconsExceptTheNamedOnes();
    void dividerFollowsTheTemplate_data();
    void dividerFollowsTheTemplate();
    void playGroupGivesUpItsTrailingDivider();
    void copiedIconKeepsTheSourceGeometry_data();
    void copiedIconKeepsTheSourceGeometry();
    void copiedIconFollowsTheVariant();
    void tablesAreBuiltOncePerScene();

private:
    ToolbarScenePreviews m_previews;
};

void tst_ToolbarScenePreviews::tableHoldsEveryToolOfTheScene_data()
{
    QTest::addColumn<ToolbarScene>("scene");
    QTest::addColumn<bool>("hasTemplate");
    QTest::newRow("sticker") << ToolbarScene::StickerAnnotation << false;
    QTest::newRow("record preparation") << ToolbarScene::RecordPreparation << true;
    QTest::newRow("record control") << ToolbarScene::RecordControl << true;
    QTest::newRow("video preview") << ToolbarScene::VideoPreview << true;
    QTest::newRow("long scroll") << ToolbarScene::LongScroll << false;
}

void tst_ToolbarScenePreviews::tableHoldsEveryToolOfTheScene()
{
    QFETCH(ToolbarScene, scene);
    QFETCH(bool, hasTemplate);
    const ToolbarScenePreviews::Table& table = m_previews.CreateScenePreviews(scene);
    QStringList expected = ToolIds(scene);
    if (hasTemplate)
        expected.append(DividerKey);
    QStringList keys = table.keys();
    keys.sort();
    expected.sort();
    QCOMPARE(keys, expected);
    for (auto it = table.begin(); it != table.end(); ++it)
        QVERIFY2(it.value(), qPrintable(it.key()));
}

void tst_ToolbarScenePreviews::hostWindowsGoAndTheirControlsStay()
{
    for (ToolbarScene scene : {ToolbarScene::RecordControl, ToolbarScene::VideoPreview, ToolbarScene::LongScroll})
        m_previews.CreateScenePreviews(scene);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QVERIFY2(top->objectName() != u"RecordControlBarWindow"_qs && top->objectName() != u"VideoStickerWindow"_qs &&
                     top->objectName() != u"LongScrollControlWindow"_qs,
                 qPrintable(top->objectName()));
        QVERIFY2(!top->isVisible(), qPrintable(top->objectName()));
    }
    // No native window was ever made for them.
    for (QWindow* window : QGuiApplication::allWindows())
        QVERIFY2(window->handle() == nullptr, qPrintable(window->objectName()));
    QVERIFY(m_previews.CreateScenePreviews(ToolbarScene::LongScroll).value(u"finish"_qs));
}

void tst_ToolbarScenePreviews::secondTakeMovesTheSameControl()
{
    QWidget first;
    QWidget second;
    auto* firstRow = new QHBoxLayout(&first);
    auto* secondRow = new QHBoxLayout(&second);
    QWidget* control = m_previews.TakeScenePreview(ToolbarScene::RecordControl, u"brush"_qs);
    QVERIFY(control);
    StyleClasses::Set(control, u"tbGroupHead"_qs);
    control->hide();
    firstRow->addWidget(control);
    QCOMPARE(control->parentWidget(), &first);

    QCOMPARE(m_previews.TakeScenePreview(ToolbarScene::RecordControl, u"brush"_qs), control);
    QVERIFY(control->parentWidget() != &first);
    QCOMPARE(firstRow->count(), 0);
    secondRow->addWidget(control);
    QCOMPARE(control->parentWidget(), &second);
    QVERIFY(!StyleClasses::Has(control, u"tbGroupHead"_qs));
    QVERIFY(control->isVisibleTo(&second));
    QVERIFY(control->testAttribute(Qt::WA_TransparentForMouseEvents));
    m_previews.Shelve(&second);
    QVERIFY(control->parentWidget() != &second);
}

void tst_ToolbarScenePreviews::poolIconsExceptTheNamedOnes_data()
{
    QTest::addColumn<ToolbarScene>("scene");
    QTest::addColumn<QStringList>("without");
    QTest::newRow("sticker") << ToolbarScene::StickerAnnotation << QStringList{};
    QTest::newRow("record preparation") << ToolbarScene::RecordPreparation
                                        << QStringList{u"quality"_qs, u"countdown"_qs, u"start"_qs};
    QTest::newRow("record control") << ToolbarScene::RecordControl << QStringList{u"finish"_qs};
    QTest::newRow("video preview") << ToolbarScene::VideoPreview << QStringList{u"export"_qs};
    QTest::newRow("long scroll") << ToolbarScene::LongScroll << QStringList{u"autoscroll"_qs};
}

void tst_ToolbarScenePreviews::poolIconsExceptTheNamedOnes()
{
    QFETCH(ToolbarScene, scene);
    QFETCH(QStringList, without);
    for (const QString& id : ToolIds(scene)) {
        const std::unique_ptr<QWidget> icon = m_previews.CreateScenePoolIcon(scene, id, 15);
        QVERIFY2(bool(icon) != without.contains(id), qPrintable(id));
        if (icon)
            QCOMPARE(icon->size(), QSize(15, 15));
    }
}

void tst_ToolbarScenePreviews::dividerFollowsTheTemplate_data()
{
    QTest::addColumn<ToolbarScene>("scene");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QMarginsF>("margin");
    QTest::newRow("sticker") << ToolbarScene::StickerAnnotation << QSize(1, 20) << QMarginsF(4, 0, 4, 0);
    QTest::newRow("record preparation") << ToolbarScene::RecordPreparation << QSize(1, 16) << QMarginsF(4, 0, 4, 0);
    QTest::newRow("record control") << ToolbarScene::RecordControl << QSize(1, 16) << QMarginsF(8, 0, 8, 0);
    QTest::newRow("video preview") << ToolbarScene::VideoPreview << QSize(1, 16) << QMarginsF();
    QTest::newRow("long scroll") << ToolbarScene::LongScroll << QSize(1, 20) << QMarginsF(4, 0, 4, 0);
}

void tst_ToolbarScenePreviews::dividerFollowsTheTemplate()
{
    QFETCH(ToolbarScene, scene);
    QFETCH(QSize, size);
    QFETCH(QMarginsF, margin);
    const std::unique_ptr<ContinuousBorder> divider = m_previews.CreateSceneDivider(scene);
    QCOMPARE(divider->size(), size);
    QCOMPARE(LayoutProperties::Margin(divider.get()), margin);
    QCOMPARE(LayoutProperties::VerticalAlignment(divider.get()), LayoutProperties::Alignment::Center);
    const auto separator = ThemeResolver::Instance().ResolveBrush(divider.get(), u"OztSeparatorBrush"_qs);
    QVERIFY(separator);
    QCOMPARE(divider->Background().color(), separator->color());
}

void tst_ToolbarScenePreviews::playGroupGivesUpItsTrailingDivider()
{
    const ToolbarScenePreviews::Table& table = m_previews.CreateScenePreviews(ToolbarScene::VideoPreview);
    QWidget* playback = table.value(u"playback"_qs);
    QCOMPARE(playback->objectName(), u"PlayGroup"_qs);
    QLayout* row = playback->layout();
    QVERIFY(row->count() > 0);
    QVERIFY(!qobject_cast<ContinuousBorder*>(row->itemAt(row->count() - 1)->widget()));
    QCOMPARE(table.value(DividerKey)->objectName(), u"PlaySeparator"_qs);
    QVERIFY(!playback->isAncestorOf(table.value(DividerKey)));
}

void tst_ToolbarScenePreviews::copiedIconKeepsTheSourceGeometry_data()
{
    QTest::addColumn<ToolbarScene>("scene");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<bool>("stretched");
    QTest::newRow("audio") << ToolbarScene::RecordPreparation << u"audio"_qs << u"BtnAudio"_qs << true;
    QTest::newRow("keymouse") << ToolbarScene::RecordPreparation << u"keymouse"_qs << u"BtnKeyMouse"_qs << false;
    QTest::newRow("fx") << ToolbarScene::RecordControl << u"fx"_qs << u"BtnFx"_qs << false;
    QTest::newRow("pause") << ToolbarScene::RecordControl << u"pause"_qs << u"BtnPause"_qs << true;
    QTest::newRow("restart") << ToolbarScene::RecordControl << u"restart"_qs << QString() << true;
    QTest::newRow("playback") << ToolbarScene::VideoPreview << u"playback"_qs << u"BtnPlay"_qs << true;
    QTest::newRow("saveas") << ToolbarScene::VideoPreview << u"saveas"_qs << QString() << true;
    QTest::newRow("axis") << ToolbarScene::LongScroll << u"axis"_qs << QString() << true;
    QTest::newRow("trim") << ToolbarScene::LongScroll << u"trim"_qs << QString() << true;
    QTest::newRow("cancel") << ToolbarScene::LongScroll << u"cancel"_qs << QString() << true;
}

void tst_ToolbarScenePreviews::copiedIconKeepsTheSourceGeometry()
{
    QFETCH(ToolbarScene, scene);
    QFETCH(QString, id);
    QFETCH(QString, holder);
    QFETCH(bool, stretched);
    QWidget* control = m_previews.CreateScenePreviews(scene).value(id);
    QVERIFY(control);
    if (!holder.isEmpty())
        control = control->objectName() == holder ? control : control->findChild<QWidget*>(holder);
    QVERIFY(control);
    const QList<StyledPath*> sources = VisiblePaths(control);
    QVERIFY(!sources.isEmpty());

    const std::unique_ptr<QWidget> made = m_previews.CreateScenePoolIcon(scene, id, 24);
    auto* icon = qobject_cast<ToolbarPoolIcon*>(made.get());
    QVERIFY(icon);
    QCOMPARE(icon->size(), QSize(24, 24));
    const QList<StyledPath*> copies = icon->Panel()->findChildren<StyledPath*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(copies.size(), sources.size());
    QSizeF extent;
    for (int index = 0; index < sources.size(); ++index) {
        const StyledPath* source = sources[index];
        const StyledPath* copy = copies[index];
        QCOMPARE(copy->Data(), source->Data());
        const QSizeF side = source->BoxSize().isEmpty() ? QSizeF(16, 16) : source->BoxSize();
        QCOMPARE(copy->BoxSize(), side);
        QCOMPARE(copy->StretchMode(), stretched ? StyledPath::Stretch::Uniform : StyledPath::Stretch::None);
        QCOMPARE(StyleClasses::Of(copy), StyleClasses::Of(source));
        if (!StyleClasses::Has(source, u"icon"_qs)) {
            QCOMPARE(copy->StrokeThickness(), source->StrokeThickness());
            QCOMPARE(copy->LineCap(), source->LineCap());
            QCOMPARE(copy->LineJoin(), source->LineJoin());
        }
        extent = extent.expandedTo(side);
    }
    QCOMPARE(icon->Extent(), extent);
}

void tst_ToolbarScenePreviews::copiedIconFollowsTheVariant()
{
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    const std::unique_ptr<QWidget> made = m_previews.CreateScenePoolIcon(ToolbarScene::LongScroll, u"axis"_qs, 16);
    auto* icon = qobject_cast<ToolbarPoolIcon*>(made.get());
    QVERIFY(icon);
    const StyledPath* copy = icon->Panel()->findChild<StyledPath*>();
    QVERIFY(copy);
    const auto light = ThemeResolver::Instance().ResolveBrush(u"OztIconBrush"_qs, ThemeVariant::Light);
    const auto dark = ThemeResolver::Instance().ResolveBrush(u"OztIconBrush"_qs, ThemeVariant::Dark);
    QVERIFY(light && dark && light->color() != dark->color());
    QCOMPARE(copy->Stroke().color(), light->color());
    // The outline tools are never filled.
    QCOMPARE(copy->Fill().color().alpha(), 0);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QCOMPARE(copy->Stroke().color(), dark->color());
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    QCOMPARE(copy->Stroke().color(), light->color());
}

void tst_ToolbarScenePreviews::tablesAreBuiltOncePerScene()
{
    const int built = m_previews.TablesBuilt();
    QCOMPARE(built, 5);
    for (ToolbarScene scene : {ToolbarScene::StickerAnnotation, ToolbarScene::RecordPreparation,
                               ToolbarScene::RecordControl, ToolbarScene::VideoPreview, ToolbarScene::LongScroll}) {
        const QWidget* before = m_previews.CreateScenePreviews(scene).value(ToolIds(scene).constLast());
        QCOMPARE(m_previews.TakeScenePreview(scene, ToolIds(scene).constLast()), before);
        m_previews.CreateSceneDivider(scene);
        m_previews.CreateScenePoolIcon(scene, ToolIds(scene).constFirst(), 15);
    }
    QCOMPARE(m_previews.TablesBuilt(), built);
}

QTEST_MAIN(tst_ToolbarScenePreviews)
#include "tst_ToolbarScenePreviews.moc"
