// The AI chat window's model menu offscreen: how the enabled providers fill
// it, which row is chosen, what a choice saves, the rows that cannot be
// chosen, and the open drop-down scrolled to the chosen row.

#include "windows/ai/AiVisionResultWindow.h"

#include "controls/TextBlock.h"
#include "core/settings/AppSettings.h"
#include "themes/ThemeResolver.h"
#include "windows/ai/AiModelDropDownList.h"
#include "windows/ai/AiModelDropDownScroller.h"
#include "windows/ai/AiModelMenuRows.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Ostrane::Core::AiApiConfig;
using Ostrane::Core::AiModelDropDownItem;
using Ostrane::Core::AppSettings;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::AiModelDropDownDelegate;
using Ostrane::Windows::AiModelDropDownList;
using Ostrane::Windows::AiModelMenuRows;
using Ostrane::Windows::AiVisionResultWindow;

namespace {

AiApiConfig Provider(const QString& id, const QString& name, const QString& defaultModel,
                     const QStringList& custom = {}, bool enabled = true)
{
    AiApiConfig config;
    config.Id = id;
    config.Name = name;
    config.DefaultModel = defaultModel;
    config.CustomModels = custom;
    config.IsEnabled = enabled;
    return config;
}

// Each row as its text form, the model rows with their group and provider.
QStringList Describe(const QList<AiModelDropDownItem>& rows)
{
    QStringList described;
    for (const AiModelDropDownItem& row : rows)
        described << (row.IsModel() ? row.ToString() + u" @" + row.ConfigId + u'/' + row.ConfigName : row.ToString());
    return described;
}

QStringList BuiltIn(const QStringList& before = {})
{
    QStringList rows{u"-- 预设模型 --"_qs};
    rows << before;
    for (const QString& model : AiModelMenuRows::BuiltInModels())
        rows << model + u" @builtin/预设模型"_qs;
    return rows;
}

void UseProviders(const QList<AiApiConfig>& configs, const QString& savedModel, const QString& activeId = {})
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Current();
    settings->AiConfigs = configs;
    settings->AiModel = savedModel;
    settings->AiActiveConfigId = activeId;
}

} // namespace

class tst_AiVisionModelMenu : public QObject
{
    Q_OBJECT

private slots:
    void init() { AppSettings::ResetCurrentForTesting(); }

    void filling_data();
    void filling();
    void rowsThatCannotBeChosen();
    void rowsPaintFromTheTheme();
    void choosing_data();
    void choosing();
    void dropDownScrollsToTheChosenRow();
    void closingStopsTheScrolling();
};

void tst_AiVisionModelMenu::filling_data()
{
    QTest::addColumn<QList<AiApiConfig>>("configs");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("selected");

    QTest::newRow("no enabled provider: the built-in list, the first model chosen")
        << QList<AiApiConfig>{Provider(u"a"_qs, u"A"_qs, u"m1"_qs, {}, false)} << QString() << QString() << BuiltIn()
        << u"gpt-4o"_qs;
    QTest::newRow("providers without models: the built-in list")
        << QList<AiApiConfig>{Provider(u"a"_qs, u"A"_qs, u"  "_qs, {u""_qs, u" "_qs})} << QString() << QString()
        << BuiltIn() << u"gpt-4o"_qs;
    QTest::newRow("a built-in model asked for is chosen")
        << QList<AiApiConfig>{Provider(u"a"_qs, u"A"_qs, QString(), {}, false)} << QString() << u" deepseek-chat "_qs
        << BuiltIn() << u"deepseek-chat"_qs;
    QTest::newRow("the default model listed again in another case shows once, trimmed")
        << QList<AiApiConfig>{Provider(u"a"_qs, u"A"_qs, u" GPT-4o "_qs, {u"gpt-4o"_qs, u" mini "_qs, u"MINI"_qs})}
        << u"mini"_qs << QString() << QStringList{u"-- A --"_qs, u"GPT-4o @a/A"_qs, u"mini @a/A"_qs} << u"mini"_qs;
    QTest::newRow("two providers: groups in list order with a separator; disabled ones skipped")
        << QList<AiApiConfig>{Provider(u"a"_qs, u"A"_qs, u"m1"_qs, {u"m2"_qs}),
                              Provider(u"off"_qs, u"Off"_qs, u"x"_qs, {}, false), Provider(u"b"_qs, u""_qs, u"n1"_qs)}
        << u"N1"_qs << QString()
        << QStringList{u"-- A --"_qs, u"m1 @a/A"_qs, u"m2 @a/A"_qs, u"---"_qs, u"-- API 服务商 --"_qs, u"n1 @b/"_qs}
        << u"n1"_qs;
    QTest::newRow("a saved model no provider lists goes first under the first header")
        << QList<AiApiConfig>{Provider(u"a"_qs, u"A"_qs, u"m1"_qs), Provider(u"b"_qs, u"B"_qs, u"n1"_qs)}
        << u" mine "_qs << QString()
        << QStringList{u"-- A --"_qs, u"mine @b/自定义模型"_qs, u"m1 @a/A"_qs, u"---"_qs, u"-- B --"_qs, u"n1 @b/B"_qs}
        << u"mine"_qs;
    QTest::newRow("the model asked for wins over the saved one")
        << QList<AiApiConfig>{Provider(u"a"_qs, u"A"_qs, u"m1"_qs, {u"m2"_qs})} << u"m1"_qs << u"m2"_qs
        << QStringList{u"-- A --"_qs, u"m1 @a/A"_qs, u"m2 @a/A"_qs} << u"m2"_qs;
    QTest::newRow("an unlisted model with the built-in list")
        << QList<AiApiConfig>{Provider(u"a"_qs, u"A"_qs, u"m1"_qs, {}, false)} << u"local-vl"_qs << QString()
        << BuiltIn({u"local-vl @b/自定义模型"_qs}) << u"local-vl"_qs;
}

void tst_AiVisionModelMenu::filling()
{
    QFETCH(QList<AiApiConfig>, configs);
    QFETCH(QString, saved);
    QFETCH(QString, preferred);
    QFETCH(QStringList, rows);
    QFETCH(QString, selected);
    UseProviders(configs, saved, u"b"_qs);

    AiVisionResultWindow window;
    window.InitModelList(preferred);

    QCOMPARE(Describe(window.ModelList()->Items()), rows);
    QCOMPARE(window.CmbModelSelect->count(), rows.size());
    const AiModelDropDownItem* chosen = window.ModelList()->ItemAt(window.CmbModelSelect->currentIndex());
    QVERIFY(chosen != nullptr);
    QCOMPARE(chosen->ModelId, selected);
    QCOMPARE(window.TxtModelBadge->text(), selected);
    // Filling chooses, and a choice is saved.
    QCOMPARE(AppSettings::Load()->AiModel, selected);
}

void tst_AiVisionModelMenu::rowsThatCannotBeChosen()
{
    UseProviders({Provider(u"a"_qs, u"A"_qs, u"m1"_qs), Provider(u"b"_qs, u"B"_qs, u"n1"_qs)}, u"m1"_qs);
    AiVisionResultWindow window;
    window.InitModelList({});
    const AiModelDropDownList* list = window.ModelList();
    QCOMPARE(window.CmbModelSelect->model(), list);
    const auto* delegate = qobject_cast<AiModelDropDownDelegate*>(window.CmbModelSelect->itemDelegate());
    QVERIFY(delegate != nullptr);
    QStyleOptionViewItem option;
    option.font = window.CmbModelSelect->font();
    for (int row = 0; row < list->rowCount(); ++row) {
        const QModelIndex index = list->index(row);
        const AiModelDropDownItem& item = *list->ItemAt(row);
        QCOMPARE(bool(list->flags(index) & Qt::ItemIsEnabled), item.IsModel());
        QCOMPARE(bool(list->flags(index) & Qt::ItemIsSelectable), item.IsModel());
        if (item.IsSeparator())
            QCOMPARE(delegate->sizeHint(option, index).height(), AiModelDropDownDelegate::SeparatorHeight);
    }
    // The keys step over the separator and the header to the next model.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.CmbModelSelect->setFocus();
    QTest::keyClick(window.CmbModelSelect, Qt::Key_Down);
    QCOMPARE(list->ItemAt(window.CmbModelSelect->currentIndex())->ModelId, u"n1"_qs);
    QTest::keyClick(window.CmbModelSelect, Qt::Key_Up);
    QCOMPARE(list->ItemAt(window.CmbModelSelect->currentIndex())->ModelId, u"m1"_qs);
}

// Each kind of row drawn by the menu's delegate, before and after a switch
// of the theme: the same delegate recolours without new rows.
void tst_AiVisionModelMenu::rowsPaintFromTheTheme()
{
    UseProviders({Provider(u"a"_qs, u"A"_qs, u"m1"_qs), Provider(u"b"_qs, u"B"_qs, u"n1"_qs)}, u"m1"_qs);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    AiVisionResultWindow window;
    window.InitModelList({});
    const AiModelDropDownList* list = window.ModelList();
    const auto* delegate = qobject_cast<AiModelDropDownDelegate*>(window.CmbModelSelect->itemDelegate());
    const auto rowOf = [&](auto kind) {
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->ItemAt(row)->Kind == kind)
                return row;
        }
        return -1;
    };
    const int header = rowOf(Ostrane::Core::AiModelDropDownItemKind::Header);
    const int separator = rowOf(Ostrane::Core::AiModelDropDownItemKind::Separator);
    const int model = rowOf(Ostrane::Core::AiModelDropDownItemKind::Model);
    QVERIFY(header >= 0 && separator >= 0 && model >= 0);
    const auto paint = [&](int row) {
        QStyleOptionViewItem option;
        option.font = window.CmbModelSelect->font();
        option.palette = window.CmbModelSelect->palette();
        option.rect = QRect(0, 0, 200, delegate->sizeHint(option, list->index(row)).height());
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        delegate->paint(&painter, option, list->index(row));
        return image;
    };
    // The colours a row holds, with how many pixels of each.
    const auto colours = [](const QImage& image) {
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255)
                    ++counts[image.pixel(x, y)];
        return counts;
    };
    QColor title;
    const auto check = [&] {
        title = window.ThemeBrush(u"OztCardTitleBrush"_qs).color();
        const QColor line = window.ThemeBrush(u"OztSoftBorderBrush"_qs).color();
        const QColor accent = window.ThemeBrush(u"OztAccentBrush"_qs).color();
        // The header: its title only, bold 11 px, in the title colour.
        const QImage head = paint(header);
        QVERIFY(colours(head).contains(title.rgb()));
        QCOMPARE(colours(head).keys(), QList<QRgb>{title.rgb()});
        // The separator: one line of 1 px, 2 px in from both ends.
        const QImage rule = paint(separator);
        const int middle = (rule.height() - 1) / 2;
        QCOMPARE(rule.pixelColor(2, middle).rgb(), line.rgb());
        QCOMPARE(rule.pixelColor(rule.width() - 3, middle).rgb(), line.rgb());
        QCOMPARE(qAlpha(rule.pixel(1, middle)), 0);
        QCOMPARE(qAlpha(rule.pixel(rule.width() - 2, middle)), 0);
        QCOMPARE(colours(rule).value(line.rgb()), rule.width() - 4);
        // The model: the accent dot of 6 by 6 before the name.
        const QImage row = paint(model);
        const QPoint dot(AiModelDropDownDelegate::ModelPadding.left() +
                             AiModelDropDownDelegate::ModelPartMargin.left() + 3,
                         row.height() / 2);
        QCOMPARE(row.pixelColor(dot).rgb(), accent.rgb());
    };
    QCOMPARE(AiModelDropDownDelegate::HeaderFontSize, 11.0);
    QCOMPARE(AiModelDropDownDelegate::ModelFontSize, 12.0);
    QCOMPARE(AiModelDropDownDelegate::DotSize, 6);
    check();
    const QColor lightTitle = title;
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    check();
    QVERIFY(title != lightTitle);
    QCOMPARE(window.CmbModelSelect->itemDelegate(), delegate);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
}

void tst_AiVisionModelMenu::choosing_data()
{
    QTest::addColumn<QList<AiApiConfig>>("configs");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("activeId");

    // The built-in rows have no provider: the one that serves the model is
    // stored.
    QTest::newRow("a built-in model: the enabled provider that serves it")
        << QList<AiApiConfig>{Provider(u"a"_qs, u"A"_qs, u"qwen-vl-max"_qs, {}, false),
                              Provider(u"b"_qs, u"B"_qs, u"  "_qs)}
        << QString() << u"qwen-vl-max"_qs << u"b"_qs;
    QTest::newRow("a provider's model: that provider")
        << QList<AiApiConfig>{Provider(u"a"_qs, u"A"_qs, u"m1"_qs), Provider(u"b"_qs, u"B"_qs, u"n1"_qs)} << u"m1"_qs
        << u"n1"_qs << u"b"_qs;
    QTest::newRow("an unlisted model nobody serves keeps the stored provider")
        << QList<AiApiConfig>{Provider(u"a"_qs, u"A"_qs, u"m1"_qs, {}, false)} << u"mine"_qs << u"gpt-4o"_qs
        << u"kept"_qs;
}

void tst_AiVisionModelMenu::choosing()
{
    QFETCH(QList<AiApiConfig>, configs);
    QFETCH(QString, saved);
    QFETCH(QString, choice);
    QFETCH(QString, activeId);
    UseProviders(configs, saved, u"kept"_qs);
    AiVisionResultWindow window;
    window.InitModelList({});

    const QList<AiModelDropDownItem>& rows = window.ModelList()->Items();
    const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const AiModelDropDownItem& item) {
        return item.IsModel() && item.ModelId.compare(choice, Qt::CaseInsensitive) == 0;
    });
    QVERIFY(row != rows.cend());
    window.CmbModelSelect->setCurrentIndex(int(row - rows.cbegin()));

    const std::shared_ptr<AppSettings> stored = AppSettings::Load();
    QCOMPARE(stored->AiModel, row->ModelId);
    QCOMPARE(stored->AiActiveConfigId, activeId);
    QCOMPARE(window.TxtModelBadge->text(), row->ModelId);
}

void tst_AiVisionModelMenu::dropDownScrollsToTheChosenRow()
{
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many << u"model-%1"_qs.arg(i, 3, 10, QChar(u'0'));
    UseProviders({Provider(u"a"_qs, u"A"_qs, u"model-000"_qs, many)}, u"model-250"_qs);
    AiVisionResultWindow window;
    window.InitModelList({});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.CmbModelSelect->showPopup();
    QTimer* timer = window.ModelScroller()->Timer();
    QVERIFY(timer != nullptr);
    QSignalSpy ticks(timer, &QTimer::timeout);
    // It ends by itself while the drop-down stays open.
    QVERIFY(QTest::qWaitFor([&] { return !timer->isActive(); }, 5000));
    QVERIFY(window.ModelScroller()->IsDropDownOpen());
    QVERIFY(ticks.size() < Ostrane::Windows::AiModelDropDownScroller::MaxAttempts);
    QAbstractItemView* view = window.CmbModelSelect->view();
    const QRect chosen = view->visualRect(window.ModelList()->index(window.CmbModelSelect->currentIndex()));
    QVERIFY(view->viewport()->rect().contains(chosen));
    window.CmbModelSelect->hidePopup();
}

void tst_AiVisionModelMenu::closingStopsTheScrolling()
{
    UseProviders({Provider(u"a"_qs, u"A"_qs, u"m1"_qs, {u"m2"_qs})}, u"m2"_qs);
    QPointer<AiVisionResultWindow> window = new AiVisionResultWindow;
    window->InitModelList({});
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->CmbModelSelect->showPopup();
    const QPointer<QTimer> timer = window->ModelScroller()->Timer();
    QVERIFY(timer && timer->isActive());
    window->close();
    QVERIFY(!timer || !timer->isActive());
    QVERIFY(QTest::qWaitFor([&] { return window.isNull(); }));
}

QTEST_MAIN(tst_AiVisionModelMenu)
#include "tst_AiVisionModelMenu.moc"
