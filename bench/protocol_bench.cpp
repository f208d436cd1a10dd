// The pure functions on the receiving hot path, per line, beside a memchr
// split of the same input as the floor.

#include "alarm_notice.h"
#include "demo_events.h"
#include "hex_codec.h"
#include "line_framer.h"
#include "server_lines.h"
#include "view_text.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
// Times the steps from received bytes to view text, first singly and then chained in LineHandling,
// with a bare newline search as the lower bound. The steps share the same kLines generated lines:
// burstInput holds them as one run of bytes, burstTexts as separate converted texts. Inputs are
// prepared before the timed loops, so generating them does not count. The line-based benchmarks
// report lines per second and can be compared directly.
const size_t kLines = 1000;

const std::string& burstInput()
{
    // Built on the first call and kept for the process, so later callers get the same bytes by
    // reference.
    static const std::string input = [] {
        std::string lines;
        for (size_t i = 0; i < kLines; ++i)
            lines += burstLine(i);
        return lines;
    }();
    return input;
}

void MemchrSplitFloor(benchmark::State& state)
{
    const std::string& input = burstInput();
    for (auto _ : state)
    {
        size_t lines = 0;
        // The ++at steps past the newline just found. After a final newline the remaining length
        // is 0, memchr returns null and the loop ends: "a\nb\n" gives 2.
        for (const char* at = input.data(); (at = static_cast<const char*>(
                                                 std::memchr(at, '\n', input.data() + input.size() - at)));
             ++at)
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void LineFraming(benchmark::State& state)
{
    const std::string& input = burstInput();
    std::vector<FramedLine> lines;
    for (auto _ : state)
    {
        // A new framer for each pass keeps one pass's state out of the next, while clear() leaves
        // the vector's capacity in place for reuse.
        LineFramer framer;
        lines.clear();
        // Feeds pieces of 32 KiB, so a line may straddle two calls. The min shortens the last
        // piece: 70,000 bytes go in as 32,768, 32,768 and 4,464.
        for (size_t offset = 0; offset < input.size(); offset += 32 * 1024)
            framer.feed(input.data() + offset, std::min<size_t>(32 * 1024, input.size() - offset), lines);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

std::vector<wxString> burstTexts()
{
    std::vector<wxString> texts;
    for (size_t i = 0; i < kLines; ++i)
    {
        std::string line = burstLine(i);
        // Drops the line's terminator, which splitFields would otherwise see in the last field.
        // The line must not be empty here.
        line.pop_back();
        texts.push_back(convertBytesToText(line));
    }
    return texts;
}

void FieldSplit(benchmark::State& state)
{
    const std::vector<wxString> texts = burstTexts();
    for (auto _ : state)
        for (const wxString& text : texts)
            benchmark::DoNotOptimize(splitFields(text));
    state.SetItemsProcessed(state.iterations() * kLines);
}

// A line of one code, a long run of colons and one last character: the split
// must stay linear in the line's length.
void FieldSplitOfEmptyFields(benchmark::State& state)
{
    const size_t colons = static_cast<size_t>(state.range(0));
    const wxString line = "205" + wxString(':', colons) + "x";
    for (auto _ : state)
        benchmark::DoNotOptimize(splitFields(line));
    // The line is ASCII, so its length is also its byte count. With a linear split, bytes per
    // second stay roughly level as the line grows.
    state.SetBytesProcessed(state.iterations() * line.length());
}

void BlockBuilding(benchmark::State& state)
{
    const AlarmLayout* layouts[] = {&kZveiLayout, &kFmsLayout, &kPocsagLayout};
    std::vector<wxArrayString> fields;
    for (const wxString& text : burstTexts())
        fields.push_back(splitFields(text));
    for (auto _ : state)
    {
        wxString views;
        // i % 3 picks the layout without classifying, which relies on burstLine giving ZVEI, FMS
        // and POCSAG in turn.
        for (size_t i = 0; i < fields.size(); ++i)
            views << buildAlarmBlock(*layouts[i % 3], fields[i]).text;
        benchmark::DoNotOptimize(makeDisplayable(views));
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// All that the window does for a line of a burst before it appends it:
// framing, the text, its fields and kind, its block made fit for its view
// and gathered there, and what a notification keeps of it.
void LineHandling(benchmark::State& state)
{
    const std::string& input = burstInput();
    const AlarmLayout* layouts[] = {&kZveiLayout, &kFmsLayout, &kPocsagLayout};
    std::vector<FramedLine> lines;
    for (auto _ : state)
    {
        LineFramer framer;
        lines.clear();
        framer.feed(input.data(), input.size(), lines);
        BlockText gathered[3];
        AlarmNotice notice;
        for (const FramedLine& line : lines)
        {
            const wxArrayString fields = splitFields(convertBytesToText(line.bytes));
            const LineKind kind = classifyLine(fields);
            // The kind's number indexes both layouts and gathered, so each burst line must
            // classify as 0, 1 or 2.
            const size_t view = static_cast<size_t>(kind);
            const AlarmBlock block = buildAlarmBlock(*layouts[view], fields);
            gathered[view].add(makeDisplayable(block.text));
            notice.noteShown(static_cast<View>(view), block.text, false);
        }
        benchmark::DoNotOptimize(gathered[0].text().length());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void HexDecoding(benchmark::State& state)
{
    std::string hex;
    convertStringToHex("Einsatz: Verkehrsunfall B27, zwei Verletzte, Strasse gesperrt", hex);
    std::string plain;
    for (auto _ : state)
    {
        convertHexToString(hex, plain);
        benchmark::DoNotOptimize(plain.data());
    }
    // One item here is one decoded text, not a line of the burst.
    state.SetItemsProcessed(state.iterations());
}
}  // namespace

BENCHMARK(MemchrSplitFloor);
BENCHMARK(LineFraming);
BENCHMARK(FieldSplit);
// Runs with 65,536, 262,144 and 1,048,576 colons.
BENCHMARK(FieldSplitOfEmptyFields)->RangeMultiplier(4)->Range(64 * 1024, 1024 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BlockBuilding);
BENCHMARK(HexDecoding);
BENCHMARK(LineHandling);
BENCHMARK_MAIN();
