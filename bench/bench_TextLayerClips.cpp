// Eraser clips of text layers: a first ApplyErasureMasks over 20 layers and
// 50 erasers of 64 marks each, against a repeat with nothing changed (which
// must reuse every clip). Target: the repeat at most 5 % of the first.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_TextLayerClips [rounds]

#include "core/FontSubstitutions.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/ErasureShape.h"
#include "services/annotation/ITextAnnotationHost.h"
#include "services/annotation/TextAnnotationController.h"
#include "services/annotation/TextLayerEditor.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Ostrane::Services;
using namespace Ostrane::Core::Capture::Annotations;

namespace {

class BenchHost final : public ITextAnnotationHost
{
public:
    QRgb SharedAnnotationColor() const override { return 0xFF000000; }
    void SetSharedAnnotationColor(QRgb) override {}
    QWidget* FindTextPanelControl(const QString&) override { return nullptr; }
    void RequestTextSnapshot() override {}
    QRectF ErasureToTextCanvasRect(const FloatRect& rect) const override
    {
        return {rect.X, rect.Y, rect.Width, rect.Height};
    }
    QRectF GetTextValidRect() const override { return {0, 0, 1920, 1080}; }
    QWidget* TextCanvas() override { return nullptr; }
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Ostrane::Core::InstallFontSubstitutions();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    std::vector<double> firsts;
    std::vector<double> repeats;
    for (int round = 0; round < rounds; ++round) {
        BenchHost host;
        TextAnnotationController controller(host);
        QList<QUuid> ids;
        for (int i = 0; i < 20; ++i) {
            TextLayerInfo* layer = controller.AddTextAt(QPointF(40 + (i % 5) * 360, 60 + (i / 5) * 240));
            layer->Editor->SetText(QStringLiteral("文字图层 %1\nsecond line").arg(i));
            layer->RotationAngle = i % 3 == 0 ? 15.0 * i : 0;
            controller.ApplyTextRotation(layer);
            ids.append(layer->Id);
        }
        controller.EndActiveTextEditing(QStringLiteral("Bench"));
        controller.DeselectText();
        AnnotationDocument document;
        for (int e = 0; e < 50; ++e) {
            QList<ErasureMark> marks;
            for (int m = 0; m < 64; ++m) {
                const float x = static_cast<float>(40 + (e % 5) * 360 + m * 3);
                const float y = static_cast<float>(60 + ((e / 5) % 4) * 240 + (m % 8) * 4);
                marks.append(ErasureMark{FloatRect(x, y, 10, 10), m % 2 == 0});
            }
            document.AddShape(std::make_shared<ErasureShape>(QList<QUuid>{}, QList<QUuid>{ids[e % ids.size()]}, marks));
        }
        QElapsedTimer timer;
        timer.start();
        controller.ApplyErasureMasks(&document);
        firsts.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        controller.ApplyErasureMasks(&document);
        repeats.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    const double first = Median(firsts);
    const double repeat = Median(repeats);
    std::printf("first ApplyErasureMasks:  %.3f ms (median of %d)\n", first, rounds);
    std::printf("repeat, nothing changed:  %.3f ms (%.2f %% of the first; target <= 5 %%)\n", repeat,
                100.0 * repeat / first);
    return repeat <= first * 0.05 ? 0 : 1;
}
