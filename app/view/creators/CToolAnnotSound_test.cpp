// The sound tool over the capture library's stand-in and a real book: the
// recording's samples reach the file big-endian with their format, the
// recorder gets the view's window and the instance's folder, and a
// recording that cannot be a sound leaves no annotation and no stream.
// Without the library the tool lets the click through.
#include "view/creators/CToolAnnotSound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "annotations/model/AnnotMarks.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "platform/ui/core/ModuleLoader.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/view/CreatorViewTest.h"
#include "view/creators/AudioCapture.h"
#include "view/creators/CreatorServices.h"
#include "writer/update/CDocUpdateEditor.h"

namespace {

using namespace tavro;

// The samples of a WAVE file's data chunk.
std::string WaveSamples(const std::string &wave) {
    for (size_t at = 12; at + 8 <= wave.size();) {
        const uint32_t size = uint8_t(wave[at + 4]) | uint8_t(wave[at + 5]) << 8 | uint8_t(wave[at + 6]) << 16 |
                              uint32_t(uint8_t(wave[at + 7])) << 24;
        if (wave.compare(at, 4, "data") == 0) return wave.substr(at + 8, size);
        at += 8 + size + (size & 1);
    }
    return {};
}

class SoundTool : public test::CreatorViewTest {
protected:
    void TearDown() override {
        for (const char *name : {"TAVRO_AUDIO_WAVE", "TAVRO_AUDIO_MODE", "TAVRO_AUDIO_RECORD"}) unsetenv(name);
        CreatorViewTest::TearDown();
    }
    void Make() { CreatorViewTest::Make(test::AnnotPages({{}}), kViewModeSinglePage); }
    // The tool over the stand-in library.
    CToolAnnotSound *UseLibrary() {
        auto tool = std::make_unique<CToolAnnotSound>(book.get(), window.get());
        CToolAnnotSound *made = tool.get();
        view->TakeTool(std::move(tool));
        return made;
    }
    std::string Run(std::initializer_list<std::string_view> args) {
        std::string out;
        EXPECT_EQ(test::RunTool(test::CommandLine(args) + " 2>/dev/null", &out), 0);
        return out;
    }

    plat::DlModuleLoader loader{TAVRO_AUDIO_FIXTURE_DIR};
    plat::Services withLibrary = [this] {
        plat::Services s = plat::services();
        s.modules = &loader;
        return s;
    }();
};

TEST_F(SoundTool, SixteenBitPairsAreSwappedEightBitKeptOtherSizesRefused) {
    Make();
    CDocUpdateEditor *editor = BookUpdateEditor(book.get());
    ASSERT_NE(editor, nullptr);
    const int32_t stream = editor->NewStreamHandle();
    struct Case {
        int bits;
        std::string in, out;
        int answer;
    };
    const Case cases[] = {
        // Two pairs swapped, the odd last byte kept.
        {16, std::string("\x01\x02\x03\x04\x05", 5), std::string("\x02\x01\x04\x03\x05", 5), 5},
        {8, std::string("\x01\x02\x03", 3), std::string("\x01\x02\x03", 3), 3},
        {12, std::string("\x01\x02", 2), std::string("\x01\x02", 2), 0},
    };
    SoundSink sink{editor, 0};
    int64_t written = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        std::string data = c.in;
        EXPECT_EQ(
            WriteSoundSamples(&sink, stream, reinterpret_cast<uint8_t *>(data.data()), int32_t(data.size()), c.bits),
            c.answer);
        EXPECT_EQ(data, c.out);
        written += c.answer;
        EXPECT_EQ(sink.written, written);
    }
    EXPECT_EQ(editor->CloseStreamHandle(stream), 1);
}

using SoundToolReference = SoundTool;

TEST_F(SoundToolReference, TheRecordingIsStoredBigEndianWithItsFormat) {
    REQUIRE_TOOL("sox", "mutool", "qpdf");
    Make();
    const std::string wave = dir.file("tone.wav");
    ASSERT_EQ(test::RunTool(test::CommandLine({"sox", "-n", "-r", "8000", "-c", "2", "-b", "16", wave, "synth", "0.2",
                                               "sine", "440"}) +
                                " 2>&1",
                            nullptr),
              0);
    std::string waveBytes;
    ASSERT_TRUE(test::ReadFileBytes(wave, &waveBytes));
    const std::string samples = WaveSamples(waveBytes);
    ASSERT_GT(samples.size(), 4096u);
    setenv("TAVRO_AUDIO_WAVE", wave.c_str(), 1);
    setenv("TAVRO_AUDIO_RECORD", dir.file("record.txt").c_str(), 1);
    plat::ScopedServices scope(withLibrary);
    CToolAnnotSound *tool = UseLibrary();
    ASSERT_TRUE(tool->HasLibrary());
    Click(At(1, 100, 500));
    ASSERT_EQ(manager()->GetCount(), 1);
    auto *sound = dynamic_cast<CTavroSoundAnnot *>(Last());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->samplingRate, 8000);
    EXPECT_EQ(sound->channels, 2);
    EXPECT_EQ(sound->bitsPerSample, 16);
    EXPECT_EQ(view->toolId(), unsigned(kToolSound));
    EXPECT_EQ(UndoCount(), 1);
    // The recorder heard of the instance's own folder, with its "/".
    std::ifstream record(dir.file("record.txt"));
    std::string windowId, folder;
    std::getline(record, windowId);
    std::getline(record, folder);
    EXPECT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');

    const std::string saved = Save();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(test::QpdfProblems(saved), "");
    const std::string number = std::to_string(sound->annotNumber);
    const std::string dict = Run({"mutool", "show", saved, number + "/Sound"});
    EXPECT_NE(dict.find("/R 8000"), std::string::npos) << dict;
    EXPECT_NE(dict.find("/C 2"), std::string::npos) << dict;
    EXPECT_NE(dict.find("/B 16"), std::string::npos) << dict;
    const std::string ref = Run({"mutool", "show", saved, number});
    const size_t at = ref.find("/Sound ");
    ASSERT_NE(at, std::string::npos) << ref;
    const std::string stream = std::to_string(std::atoi(ref.c_str() + at + 7));
    std::string swapped = samples;
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    const std::string stored = Run({"qpdf", "--show-object=" + stream, "--filtered-stream-data", saved});
    EXPECT_EQ(stored.size(), swapped.size());
    EXPECT_TRUE(stored == swapped);
}

TEST_F(SoundToolReference, ARecordingThatCannotBeASoundLeavesNothing) {
    REQUIRE_TOOL("sox");
    Make();
    const std::string wave = dir.file("tone.wav");
    ASSERT_EQ(test::RunTool(test::CommandLine({"sox", "-n", "-r", "8000", "-c", "1", "-b", "16", wave, "synth", "0.2",
                                               "sine", "440"}) +
                                " 2>&1",
                            nullptr),
              0);
    setenv("TAVRO_AUDIO_WAVE", wave.c_str(), 1);
    plat::ScopedServices scope(withLibrary);
    for (const char *mode : {"cancel", "fail", "bits12", "silent"}) {
        SCOPED_TRACE(mode);
        setenv("TAVRO_AUDIO_MODE", mode, 1);
        UseLibrary();
        Click(At(1, 100, 500));
        EXPECT_EQ(manager()->GetCount(), 0);
        EXPECT_EQ(UndoCount(), 0);
    }
    // Not one stream reached the document.
    const std::string saved = Save();
    std::string bytes;
    if (!saved.empty()) {
        ASSERT_TRUE(test::ReadFileBytes(saved, &bytes));
    }
    EXPECT_EQ(bytes.find("stream"), std::string::npos);
}

TEST_F(SoundTool, WithoutTheLibraryTheClickReachesThePage) {
    Make();
    CToolAnnotSound *tool = UseLibrary();
    EXPECT_FALSE(tool->HasLibrary());
    const std::vector<std::string> asked = ui.modules.asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), "libTavroAudioCapture.so");
    EXPECT_FALSE(tool->OnLButtonDown(MK_LBUTTON, At(1, 100, 500)));
    Click(At(1, 100, 500));
    EXPECT_EQ(manager()->GetCount(), 0);
}

}  // namespace
