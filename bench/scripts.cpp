// The script engine: start-up with the library script to the first
// evaluation, registering a document of 200 fields, and one recalculation
// of a 200-field form whose calculation order computes 100 totals from 100
// inputs (the form model, the host and the engine together).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "forms/js/FormCalculation.h"
#include "forms/js/PDFJSApi.h"
#include "forms/js/PDFJSCallbackImpl.h"
#include "forms/js/PDFJSEngine.h"
#include "platform/base/Utf16.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/forms/FormSession.h"
#include "support/forms/ScriptLibrary.h"
#include "support/forms/TestScriptDocument.h"
#include "tavro/ScriptLibrary.h"

namespace {

constexpr int kInputs = 100;

// The library ends once, before the script library's own static
// destructors run.
void EndLibraryAtExit() {
    static const bool registered = [] {
        std::atexit([] { PDFJSEngine::ShutdownLibrary(); });
        return true;
    }();
    (void)registered;
}

// Inputs in0..in99 and totals t0..t99, tK = SUM(inK), the totals in the
// calculation order.
std::string MakeTotalsForm() {
    tavro::test::PdfBuilder b;
    std::string annots, fields, order;
    for (int i = 0; i < 2 * kInputs; ++i) {
        const int num = 10 + i;
        const bool total = i >= kInputs;
        const int k = total ? i - kInputs : i;
        const std::string rect = std::to_string(total ? 300 : 20) + " " + std::to_string(10 + 7 * k) + " " +
                                 std::to_string(total ? 400 : 120) + " " + std::to_string(16 + 7 * k);
        std::string dict = "<< /T (" + std::string(total ? "t" : "in") + std::to_string(k) +
                           ") /FT /Tx /DA (/Helv 5 Tf 0 g) /Type /Annot /Subtype /Widget /P 3 0 R /Rect [" + rect + "]";
        if (total) {
            dict += " /AA << /C << /S /JavaScript /JS (AFSimple_Calculate\\(\"SUM\", new Array\\(\"in" +
                    std::to_string(k) + "\"\\)\\);) >> >>";
            order += " " + std::to_string(num) + " 0 R";
        }
        b.addObjectAt(num, 0, dict + " >>");
        annots += " " + std::to_string(num) + " 0 R";
        fields += " " + std::to_string(num) + " 0 R";
    }
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 420 720] /Annots [" + annots + " ] >>");
    b.addObjectAt(4, 0,
                  "<< /Fields [" + fields + " ] /CO [" + order +
                      " ] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 5 0 R >> >> >>");
    b.addObjectAt(5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

void BM_EngineStartToFirstEvaluation(benchmark::State &state) {
    EndLibraryAtExit();
    const std::u16string library = plat::Utf8ToUtf16(tavro::ScriptLibraryText());
    for (auto _ : state) {
        if (!PDFJS_Init(library)) state.SkipWithError("the engine did not start");
        PDFJS_RunScript(u"1");
        state.PauseTiming();
        PDFJSEngine::Delete();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EngineStartToFirstEvaluation)->Unit(benchmark::kMillisecond);

void BM_RegisterDocumentOf200Fields(benchmark::State &state) {
    EndLibraryAtExit();
    auto owned = std::make_unique<tavro::test::RecordingScriptHost>();
    for (int i = 0; i < 2 * kInputs; ++i) owned->fields["D"].push_back({"field" + std::to_string(i), "1"});
    PDFJSEngine *engine = PDFJSEngine::Get();
    if (!engine->Start(std::string(tavro::ScriptLibraryText()), std::move(owned)))
        state.SkipWithError("the engine did not start");
    for (auto _ : state) {
        engine->RegisterDocument("D");
        engine->UnregisterDocument("D");
    }
    PDFJSEngine::Delete();
}
BENCHMARK(BM_RegisterDocumentOf200Fields)->Unit(benchmark::kMillisecond);

void BM_RecalculateTotalsOf200Fields(benchmark::State &state) {
    EndLibraryAtExit();
    tavro::test::TempDir dir;
    tavro::test::FormSession session(dir.writeFile("totals.pdf", MakeTotalsForm()));
    tavro::test::TestScriptDocument doc(session.model.get());
    if (!session.loaded || session.model->GetFieldCount() != 2 * kInputs) state.SkipWithError("the form did not load");
    if (!PDFJS_Init(plat::Utf8ToUtf16(tavro::ScriptLibraryText()))) state.SkipWithError("the engine did not start");
    PDFJS_RegisterDocument(u"D", &doc);
    const int in0 = session.find(u"in0");
    int round = 0;
    for (auto _ : state) {
        // One input changes; every total is calculated again.
        session.model->SetFieldValue(in0, plat::Utf8ToUtf16(std::to_string(++round)).c_str());
        if (tavro::RunCalculationOrder(*session.model, u"D", u"in0") != kInputs)
            state.SkipWithError("not every calculation ran");
    }
    PDFJS_UnregisterDocument(u"D");
    PDFJSEngine::Delete();
}
BENCHMARK(BM_RecalculateTotalsOf200Fields)->Unit(benchmark::kMillisecond);

}  // namespace
