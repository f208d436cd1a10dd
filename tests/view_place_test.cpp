// An operator scrolls back to read, select and copy an older alarm while new
// ones arrive: every view keeps that place, moves it with its text when a
// trim cuts older text, and follows the end only when it showed the end. A
// click into the newest alarm, or a selection, holds a view at its end still
// too, until the operator comes back to the end.

#include "window_fixture.h"

#include "view_reading.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/uiaction.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace
{
struct PlaceCase : NamedCase
{
    int page;
    wxTextCtrl* FrontendProbe::*view;
    size_t linesABlock;
    std::string (*line)(size_t index);
    const char* firstLine;  // how block N's first line starts, N as %zu
    const char* lastLine;   // how its last line starts, where it has two
};

std::string zveiLine(size_t index)
{
    return "300:" + std::to_string(index) + ":01:23456:ZVEI:" + hexOf("Alarm " + std::to_string(index)) + "\n";
}

std::string fmsLine(size_t index)
{
    return "310:" + std::to_string(index) + ":02:61234:3:2:1:0:" + hexOf("Meldung " + std::to_string(index)) + "\n";
}

std::string pocsagLine(size_t index)
{
    return "320:" + std::to_string(index) + ":03:1234567:4:" + hexOf("Ruf " + std::to_string(index)) + "\n";
}

std::string echoedLine(size_t index)
{
    return "205:" + std::to_string(index) + ":\n";
}

const PlaceCase kPlaceCases[] = {
    {{"Zvei"}, 1, &FrontendProbe::m_zveiText, 3, zveiLine, "Zeit: %zu,", "Text: 'Alarm %zu'"},
    {{"Fms"}, 2, &FrontendProbe::m_fmsText, 3, fmsLine, "Zeit: %zu,", "Text: 'Meldung %zu'"},
    {{"Pocsag"}, 3, &FrontendProbe::m_pocsagText, 3, pocsagLine, "Zeit: %zu,", "Text: 'Ruf %zu'"},
    {{"Log"}, 0, &FrontendProbe::m_logText, 1, echoedLine, "205:%zu:", nullptr},
};

#ifdef __WXGTK__
// Turns the mouse wheel down once over `view`, through GTK's own dispatch.
void wheelDown(wxTextCtrl& view)
{
    GdkWindow* const window = gtk_text_view_get_window(GTK_TEXT_VIEW(view.GetConnectWidget()), GTK_TEXT_WINDOW_TEXT);
    GdkEvent* const event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(window));
    event->scroll.direction = GDK_SCROLL_DOWN;
    event->scroll.time = GDK_CURRENT_TIME;
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
    gtk_main_do_event(event);
    gdk_event_free(event);
}
#endif

std::string linesFrom(const PlaceCase& c, size_t first, size_t count)
{
    std::string lines;
    for (size_t index = first; index < first + count; ++index)
        lines += c.line(index);
    return lines;
}

wxString clipboardText()
{
    wxTextDataObject data;
    if (wxTheClipboard->Open())
    {
        wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
    }
    return data.GetText();
}
}  // namespace

class ViewPlaceTest : public WindowTest, public ::testing::WithParamInterface<PlaceCase>
{
protected:
    wxTextCtrl& view() { return *(window->*GetParam().view); }

    void openOnThePage()
    {
        openConnected();
        window->m_notebook->SetSelection(GetParam().page);
        window->Raise();
    }

    // Sends blocks `first` to `first + count - 1` and waits until the view
    // shows the last of them.
    void deliver(size_t first, size_t count)
    {
        server.send(onTheWire(linesFrom(GetParam(), first, count)));
        const wxString last = firstLineOf(first + count - 1);
        ASSERT_TRUE(waitUntil([&] { return view().GetValue().Contains(last); })) << last;
    }

    // The start of the line in the view that begins with `text`.
    long positionOf(const wxString& text)
    {
        for (long line = 0; line < view().GetNumberOfLines(); ++line)
        {
            if (view().GetLineText(line).StartsWith(text))
                return view().XYToPosition(0, line);
        }
        ADD_FAILURE() << "no line starts with " << text;
        return 0;
    }

    // The start of block `index`'s first line, and of its last line.
    long blockStart(size_t index) { return positionOf(firstLineOf(index)); }
    long blockLastLine(size_t index)
    {
        const char* const lastLine = GetParam().lastLine;
        return lastLine ? positionOf(wxString::Format(lastLine, index)) : blockStart(index);
    }

    // So much of block `index`'s first line that no other block's starts so.
    wxString firstLineOf(size_t index) { return wxString::Format(GetParam().firstLine, index); }

    wxString firstShownLine()
    {
        long column = 0, line = 0;
        view().PositionToXY(firstShownPosition(view()), &column, &line);
        return view().GetLineText(line);
    }

    // Scrolls back, as the scroll bar alone does, until block `index` is the
    // first text shown.
    void scrollBackTo(size_t index)
    {
        ASSERT_TRUE(waitUntil([&] {
            scrollToLineOf(view(), blockStart(index));
            return showsFirst(index);
        })) << "first shown: " << firstShownLine();
    }

    // Whether block `index` is the first text shown.
    bool showsFirst(size_t index) { return firstShownLine().StartsWith(firstLineOf(index)); }

    bool showsBlockWhole(size_t index)
    {
        return lineShownWhole(view(), blockStart(index)) && lineShownWhole(view(), blockLastLine(index));
    }

    // The place is to be kept: give the event loop time to move it, which
    // each system does after the append, in its own idle time.
    void letArrivalsSettle() { runEventsFor(std::chrono::milliseconds(300)); }

    // Clicks at the character at `position`, as the mouse does.
    void clickAt(long position)
    {
        const wxPoint at = view().ClientToScreen(view().PositionToCoords(position)) + wxPoint(2, 2);
        wxUIActionSimulator mouse;
        mouse.MouseMove(at);
        mouse.MouseClick();
    }

    // The caret, where no text is selected; -1 for a selection.
    long caret()
    {
        long from = 0, to = 0;
        view().GetSelection(&from, &to);
        return from == to ? to : -1;
    }

    // Delivers ten more blocks to a view held still on block 79, and checks
    // that it stayed: block 79 whole in sight, the newest not.
    void expectHeldOnTheNewestBlock()
    {
        deliver(80, 10);
        letArrivalsSettle();
        EXPECT_TRUE(showsBlockWhole(79)) << "first shown: " << firstShownLine();
        EXPECT_FALSE(lineShownWhole(view(), blockStart(89))) << "the view followed the end";
    }

    // Opens the page on 80 blocks, clicks into the newest at the end and
    // checks that the view holds still there.
    void holdOnTheNewestBlockByAClick()
    {
        openOnThePage();
        deliver(0, 80);
        ASSERT_TRUE(waitUntil([&] { return showsBlockWhole(79); })) << "first shown: " << firstShownLine();
        ASSERT_TRUE(pressKey(&view(), WXK_END, wxMOD_CONTROL));
        clickAt(blockStart(79));
        ASSERT_TRUE(waitUntil([&] { return caret() >= 0 && caret() < view().GetLastPosition(); }));
        expectHeldOnTheNewestBlock();
    }
};

TEST_P(ViewPlaceTest, HoldsStillAfterAClickIntoTheNewestBlock)
{
    openOnThePage();
    deliver(0, 80);
    ASSERT_TRUE(waitUntil([&] { return showsBlockWhole(79); })) << "first shown: " << firstShownLine();
    const long clicked = blockStart(79) + 3;
    ASSERT_TRUE(pressKey(&view(), WXK_END, wxMOD_CONTROL));
    clickAt(clicked);
    ASSERT_TRUE(waitUntil([&] { return caret() >= blockStart(79) && caret() < view().GetLastPosition(); }))
        << "the click put the caret at " << caret();
    const long placed = caret();
    expectHeldOnTheNewestBlock();
    EXPECT_EQ(caret(), placed);
}

TEST_P(ViewPlaceTest, HoldsStillForASelectionMadeAtTheEnd)
{
    openOnThePage();
    deliver(0, 80);
    ASSERT_TRUE(pressKey(&view(), WXK_END, wxMOD_CONTROL));
    ASSERT_TRUE(waitUntil([&] { return caret() == view().GetLastPosition(); }));
    // Shift+Up from the end, line by line as shown, to the newest block's first line.
    wxUIActionSimulator keyboard;
    for (int press = 0; press < 10 && !view().GetStringSelection().StartsWith(firstLineOf(79)); ++press)
    {
        const size_t before = view().GetStringSelection().length();
        keyboard.Char(WXK_UP, wxMOD_SHIFT);
        ASSERT_TRUE(waitUntil([&] { return view().GetStringSelection().length() > before; }));
    }
    ASSERT_TRUE(view().GetStringSelection().StartsWith(firstLineOf(79))) << "selected: " << view().GetStringSelection();
    const wxString selected = view().GetStringSelection();
    expectHeldOnTheNewestBlock();
    EXPECT_EQ(view().GetStringSelection(), selected);
}

TEST_P(ViewPlaceTest, FollowsAgainAfterCtrlEnd)
{
    ASSERT_NO_FATAL_FAILURE(holdOnTheNewestBlockByAClick());
    ASSERT_TRUE(pressKey(&view(), WXK_END, wxMOD_CONTROL));
    for (size_t first = 90; first < 100; first += 5)
    {
        deliver(first, 5);
        EXPECT_TRUE(waitUntil([&] { return showsBlockWhole(first + 4); })) << "first shown: " << firstShownLine();
    }
}

TEST_P(ViewPlaceTest, FollowsTheEndShowingEachNewBlockWhole)
{
    openOnThePage();
    deliver(0, 80);
    EXPECT_TRUE(waitUntil([&] { return showsBlockWhole(79); })) << "first shown: " << firstShownLine();
    for (size_t first = 80; first < 100; first += 5)
    {
        deliver(first, 5);
        EXPECT_TRUE(waitUntil([&] { return showsBlockWhole(first + 4); })) << "first shown: " << firstShownLine();
    }
}

TEST_P(ViewPlaceTest, KeepsWhatTheScrollBarShowsWhileBlocksArrive)
{
    openOnThePage();
    deliver(0, 80);
    scrollBackTo(20);
    deliver(80, 10);
    letArrivalsSettle();
    EXPECT_TRUE(showsFirst(20)) << firstShownLine();
    EXPECT_FALSE(lineShownWhole(view(), blockStart(89))) << "the view stayed where it was";
}

TEST_P(ViewPlaceTest, KeepsTheCaretAndTheSelectionForCopying)
{
    openOnThePage();
    deliver(0, 80);
    const long from = blockStart(10);
    const long to = blockStart(12);
    view().SetSelection(from, to);
    scrollBackTo(10);
    const wxString selected = view().GetStringSelection();
    ASSERT_TRUE(selected.StartsWith(firstLineOf(10))) << selected;

    deliver(80, 10);
    letArrivalsSettle();
    long selectedFrom = 0, selectedTo = 0;
    view().GetSelection(&selectedFrom, &selectedTo);
    EXPECT_EQ(selectedFrom, from);
    EXPECT_EQ(selectedTo, to);
    EXPECT_EQ(view().GetStringSelection(), selected);
    EXPECT_TRUE(showsFirst(10)) << firstShownLine();
    view().Copy();
    EXPECT_EQ(clipboardText(), selected) << "Ctrl+C copies what is highlighted";
}

TEST_P(ViewPlaceTest, AWaitingCaretStaysWhereItWasPut)
{
    openOnThePage();
    deliver(0, 80);
    const long caret = blockStart(30);
    view().SetInsertionPoint(caret);
    scrollBackTo(30);
    deliver(80, 10);
    letArrivalsSettle();
    EXPECT_EQ(view().GetInsertionPoint(), caret);
    EXPECT_TRUE(showsFirst(30)) << firstShownLine();
}

TEST_P(ViewPlaceTest, MovesThePlaceWithItsTextWhenATrimCutsAboveIt)
{
    const size_t lines = GetParam().linesABlock;
    openOnThePage();
    // Past 130 blocks the view is cut down to at most 100, from the oldest.
    window->limitViews({130 * lines, 1000000, 100 * lines, 1000000});
    deliver(0, 80);
    view().SetSelection(blockStart(72), blockStart(74));
    const wxString selected = view().GetStringSelection();
    scrollBackTo(70);

    deliver(80, 80);
    ASSERT_TRUE(waitUntil([&] { return !window->trimmingViews(); }));
    ASSERT_FALSE(view().GetValue().Contains(firstLineOf(20))) << "the view was cut";
    letArrivalsSettle();
    EXPECT_TRUE(showsFirst(70)) << firstShownLine();
    EXPECT_EQ(view().GetStringSelection(), selected);
}

TEST_P(ViewPlaceTest, ShowsTheOldestTextKeptWhenTheTextReadIsCut)
{
    const size_t lines = GetParam().linesABlock;
    openOnThePage();
    window->limitViews({130 * lines, 1000000, 100 * lines, 1000000});
    deliver(0, 80);
    scrollBackTo(10);

    deliver(80, 80);
    ASSERT_TRUE(waitUntil([&] { return !window->trimmingViews(); }));
    letArrivalsSettle();
    EXPECT_EQ(firstShownPosition(view()), 0) << "first shown: " << firstShownLine();
    EXPECT_FALSE(lineShownWhole(view(), blockStart(159))) << "the view did not jump to the end";
}

#ifdef __WXGTK__
TEST_P(ViewPlaceTest, FollowsAgainAfterScrollingToTheBottom)
{
    ASSERT_NO_FATAL_FAILURE(holdOnTheNewestBlockByAClick());
    ASSERT_TRUE(waitUntil([&] {
        wheelDown(view());
        return lineShownWhole(view(), view().GetLastPosition());
    })) << "first shown: " << firstShownLine();
    for (size_t first = 90; first < 100; first += 5)
    {
        deliver(first, 5);
        EXPECT_TRUE(waitUntil([&] { return showsBlockWhole(first + 4); })) << "first shown: " << firstShownLine();
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Views, ViewPlaceTest, ::testing::ValuesIn(kPlaceCases), caseName<PlaceCase>);
