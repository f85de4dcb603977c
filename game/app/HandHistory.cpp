/*
 * Runs the hand history as one loop that draws, waits for a key or a press, and turns either into
 * an item number. An item is a row of the page or, after the rows, a button, so the keyboard's
 * focus and the pointer end in the same Choose. The page and focus live in one THISTORY that the
 * loop changes and DrawScreen reads; the rows are worked out afresh from the record at each
 * drawing. Choosing a row hands the screen to the review, and the loop redraws everything
 * afterwards unless the review ended in Replay.
 */
#include "game/app/HandHistory.h"

#include <algorithm>
#include <ctime>

#include "game/review/HandReview.h"
#include "game/settings/Settings.h"
#include "game/table/Graphics.h"
#include "game/table/TableLayout.h"
#include "game/table/Waiting.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"

namespace carrowby {

namespace {

constexpr qz7::ColorValue Green = qz7::MakeRGB(0, 255, 0);
constexpr int32_t KeyEscape = 27;
constexpr int32_t KeyTab = 9;
constexpr int32_t KeyEnter = 13;
constexpr int32_t KeySpace = 32;
// Also stands for "nothing chosen". It is negative so that it can't be taken for row 0, and so
// that clamping the focus to a page's last item leaves it as it is.
constexpr int32_t NoFocus = -1;

constexpr TableRect ListPanel = {10, 66, 630, 408};
constexpr int32_t FirstRowY = 106;
// Ten rows fit above the line about damaged hands: the last begins at 106 + 28 * 9 = 358 and its
// rectangle ends at 377, while that line is drawn at 408 - 26 = 382.
constexpr int32_t RowPitch = 28;
constexpr std::array<int32_t, 4> ColumnX = {18, 158, 292, 494};
constexpr std::array<const char*, 4> ColumnTitles = {"Date", "Hand", "Contract", "Result"};

// The focus runs over the page's rows, then these buttons.
enum TBUTTON : int32_t { ButtonNewer, ButtonOlder, ButtonBack, ButtonCount };
// In the order of TBUTTON, as are the captions, since both are indexed by it.
constexpr std::array<TableRect, ButtonCount> ButtonRects = {{
    {20, 423, 140, 460},
    {150, 423, 270, 460},
    {500, 423, 620, 460},
}};
constexpr std::array<const char*, ButtonCount> ButtonCaptions = {"Newer", "Older", "Back"};
// Rows take the zones 150 to 159 and buttons 165 to 167, so a page of more than fifteen rows would
// run into the buttons' numbers.
constexpr int32_t ZoneFirstRow = 150;
constexpr int32_t ZoneFirstButton = 165;

TableRect RowRect(int32_t row)
{
    const int32_t y = FirstRowY + RowPitch * row;
    return {16, y - 4, 624, y + 19};
}

std::string DateText(int64_t seconds)
{
    if (seconds <= 0)
        return {};
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&time, &local))
        return {};
    char text[32];
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) ? text : "";
}

// The order of the tests matters: the declarer is used as an index only once thrown-in, unfinished
// and passed-out hands have been answered. The count is that of the declarer's whole side.
std::string ResultText(const THANDREVIEW& review)
{
    if (review.Mulligan)
        return "no play";
    if (!review.Scored)
        return "not finished";
    if (review.PassedOut)
        return std::to_string(review.TricksWon[0]) + " - " + std::to_string(review.TricksWon[1]) + " tricks";
    const int32_t taken = review.TricksWon[static_cast<size_t>(SideOf(review.Declarer))];
    const std::string tricks = std::to_string(taken) + (taken == 1 ? " trick" : " tricks");
    if (review.Misere)
        return review.Made ? "made" : "lost, " + tricks;
    return (review.Made ? "made, " : "down, ") + tricks;
}

// The history as it stands: the page shown and the keyboard's focus.
struct THISTORY {
    const TRECORD& Record;
    int32_t Page = 0;
    int32_t Focus = NoFocus;

    // Counts up to the first row without a hand; with 23 hands, page 2 has 3 rows. An empty record
    // gives 0, which leaves the buttons as the only items.
    int32_t Rows() const
    {
        int32_t rows = 0;
        while (rows < HistoryRowsPerPage && HistoryHand(Record, Page, rows))
            ++rows;
        return rows;
    }
    // Focus items: the rows of the page, then the buttons.
    int32_t Items() const { return Rows() + ButtonCount; }
    // Negative for a row. With 3 rows, item 2 gives -1 and item 3 gives 0, the Newer button.
    int32_t ButtonOf(int32_t item) const { return item - Rows(); }
};

void DrawRows(TGRAPHICS& g, const THISTORY& history)
{
    for (int32_t row = 0; row < history.Rows(); ++row) {
        const THISTORYROW shown = HistoryRow(*HistoryHand(history.Record, history.Page, row), PlayerNames);
        const std::array<const std::string*, 4> cells = {&shown.Date, &shown.Hand, &shown.Contract,
                                                         &shown.Result};
        const int32_t y = FirstRowY + RowPitch * row;
        for (size_t c = 0; c < cells.size(); ++c)
            g.OutlinedText(ColumnX[c], y, *cells[c], Green);
        const TableRect r = RowRect(row);
        qz7::RemoveZones(ZoneFirstRow + row);
        qz7::AddZone(ZoneFirstRow + row, r.X1, r.Y1, r.X2, r.Y2);
    }
}

void DrawScreen(TGRAPHICS& g, const THISTORY& history)
{
    g.RestoreWholeTable();
    g.ShowMessage("Hand History", false);
    g.TitledPanel(ListPanel, "Recorded Hands, Newest First");
    const int32_t pages = HistoryPages(history.Record);
    g.OutlinedText(530, ListPanel.Y1 + 3,
                   "Page " + std::to_string(history.Page + 1) + " of " + std::to_string(pages), Gold);
    for (size_t c = 0; c < ColumnTitles.size(); ++c)
        g.OutlinedText(ColumnX[c], ListPanel.Y1 + 20, ColumnTitles[c], Gold);
    // All ten go, because DrawRows replaces only the zones of the rows it draws, and a short last
    // page would keep those of the fuller page before it.
    for (int32_t row = 0; row < HistoryRowsPerPage; ++row)
        qz7::RemoveZones(ZoneFirstRow + row);
    if (history.Record.Hands.empty())
        g.OutlinedText(ColumnX[0], FirstRowY, "No hand has been recorded yet.", Green);
    DrawRows(g, history);
    if (!history.Record.Warnings.empty()) {
        const size_t n = history.Record.Warnings.size();
        g.OutlinedText(ColumnX[0], ListPanel.Y2 - 26,
                       std::to_string(n) + (n == 1 ? " damaged line or hand" : " damaged lines or hands") +
                           " passed over",
                       Gold);
    }
    // Dimming does not keep the focus off a button; choosing Newer on the first page or Older on
    // the last just gives the same page again, as TurnedPage clamps.
    const std::array<bool, ButtonCount> dimmed = {history.Page == 0, history.Page + 1 >= pages, false};
    for (int32_t b = 0; b < ButtonCount; ++b) {
        const TableRect& r = ButtonRects[static_cast<size_t>(b)];
        g.StoneButton(r.X1, r.Y1, r.X2, r.Y2, ButtonCaptions[static_cast<size_t>(b)],
                      dimmed[static_cast<size_t>(b)], ZoneFirstButton + b);
    }
    g.OutlinedText(290, 434, "Choose a hand to review it", Green);
    if (history.Focus != NoFocus) {
        const int32_t button = history.ButtonOf(history.Focus);
        const TableRect r = button >= 0 ? ButtonRects[static_cast<size_t>(button)] : RowRect(history.Focus);
        g.DrawKeyFocus(r.X1, r.Y1, r.X2, r.Y2);
    }
}

void RemoveZones()
{
    for (int32_t row = 0; row < HistoryRowsPerPage; ++row)
        qz7::RemoveZones(ZoneFirstRow + row);
    for (int32_t b = 0; b < ButtonCount; ++b)
        qz7::RemoveZones(ZoneFirstButton + b);
}

// The item (row or button) under the pointer, or NoFocus.
int32_t ItemUnderPointer(const THISTORY& history)
{
    for (int32_t row = 0; row < history.Rows(); ++row)
        if (qz7::InZoneId(ZoneFirstRow + row))
            return row;
    for (int32_t b = 0; b < ButtonCount; ++b)
        if (qz7::InZoneId(ZoneFirstButton + b))
            return history.Rows() + b;
    return NoFocus;
}

// The page a key turns to, or -1 for a key that turns none.
int32_t TurnedPage(int32_t key, int32_t page, int32_t pages)
{
    switch (key) {
    case qz7::KeyLeft:
    case qz7::KeyPageUp:
        return std::max(0, page - 1);
    case qz7::KeyRight:
    case qz7::KeyPageDown:
        return std::min(pages - 1, page + 1);
    case qz7::KeyHome:
        return 0;
    case qz7::KeyEnd:
        return pages - 1;
    default:
        return -1;
    }
}

// What choosing an item does. True when the history is to be left.
bool Choose(TGRAPHICS& g, THISTORY& history, int32_t item, const TREVIEWOPTIONS& options,
            TREVIEWRESULT& result)
{
    const int32_t button = history.ButtonOf(item);
    if (item == NoFocus)
        return false;
    if (button == ButtonBack)
        return true;
    if (button == ButtonNewer || button == ButtonOlder) {
        // A button turns the page as its arrow key does, so both share the same limits.
        const int32_t page = TurnedPage(button == ButtonNewer ? qz7::KeyLeft : qz7::KeyRight, history.Page,
                                        HistoryPages(history.Record));
        // The focus stays on the button it was on, whatever the rows now.
        const bool focused = history.Focus != NoFocus;
        history.Page = page;
        // The button's item number moves with the row count: Older is item 11 on a page of ten
        // rows and item 4 on a page of three.
        if (focused)
            history.Focus = history.Rows() + button;
        return false;
    }
    // The list's zones must not answer while the review is up; the next DrawScreen sets them
    // again.
    RemoveZones();
    // The item is below Rows() here, so HistoryHand finds a hand and the pointer isn't null.
    result = ReviewScreen(g, HistoryHand(history.Record, history.Page, item)->Lines, options);
    return result.Exit == TREVIEWEXIT::Replay;
}

} // namespace

THISTORYROW HistoryRow(const TRECORDEDHAND& hand, const std::array<std::string, 4>& names)
{
    THISTORYROW row;
    row.Date = DateText(hand.Time);
    row.Hand = "Game " + std::to_string(hand.Game) + ", hand " + std::to_string(hand.Number);
    THANDREVIEW review;
    std::string error;
    // A hand that can't be read still gets its row, with the date and numbers kept outside its
    // lines and an empty result.
    if (!ReadHandReview(hand.Lines, review, error)) {
        row.Contract = "damaged";
        return row;
    }
    row.Contract = ContractLine(review, names);
    row.Result = ResultText(review);
    return row;
}

int32_t HistoryPages(const TRECORD& record)
{
    const auto hands = static_cast<int32_t>(record.Hands.size());
    // Rounds up: 10 hands make one page and 11 make two. The floor of one keeps pages - 1 a valid
    // page for an empty record.
    return std::max(1, (hands + HistoryRowsPerPage - 1) / HistoryRowsPerPage);
}

const TRECORDEDHAND* HistoryHand(const TRECORD& record, int32_t page, int32_t row)
{
    // Counted back from the newest hand, in 64 bits so that a large page can't overflow. With 23
    // hands, page 2 row 2 gives 22, which is index 0, the oldest; row 3 gives 23 and so null. The
    // pointer returned is into the record's own list and lasts only while that list is unchanged.
    const int64_t fromEnd = int64_t(page) * HistoryRowsPerPage + row;
    if (row < 0 || row >= HistoryRowsPerPage || fromEnd < 0 ||
        fromEnd >= static_cast<int64_t>(record.Hands.size()))
        return nullptr;
    return &record.Hands[record.Hands.size() - 1 - static_cast<size_t>(fromEnd)];
}

TREVIEWRESULT HandHistoryScreen(TGRAPHICS& graphics, const TRECORD& record, const TREVIEWOPTIONS& options)
{
    const qz7::TZONESCOPE zones(ZoneSetHistory);
    THISTORY history{record};
    TREVIEWRESULT result;
    qz7::FlushKeys();
    bool redraw = true;
    TFRESHPRESS press;
    for (bool leave = false; !leave;) {
        if (redraw)
            DrawScreen(graphics, history);
        redraw = false;
        PresentAndPump();
        int32_t chosen = NoFocus;
        if (qz7::KeyPressed()) {
            const int32_t key = qz7::ReadKey();
            // Worked out for every key; -1 marks one that turns no page, and a page equal to the
            // present one needs no redraw.
            const int32_t page = TurnedPage(key, history.Page, HistoryPages(record));
            if (key == KeyEscape) {
                leave = true;
            } else if (key == KeyTab || key == qz7::KeyDown || key == qz7::KeyUp) {
                const int32_t items = history.Items();
                // Going up adds items - 1 instead of subtracting 1, which keeps the remainder from
                // being negative: with 13 items, 0 goes to 12 and 5 goes to 4. Without a focus, Up
                // starts at the last item and the others at the first.
                const int32_t step = key == qz7::KeyUp ? items - 1 : 1;
                history.Focus = history.Focus == NoFocus ? (key == qz7::KeyUp ? items - 1 : 0)
                                                         : (history.Focus + step) % items;
                redraw = true;
            } else if ((key == KeyEnter || key == KeySpace) && history.Focus != NoFocus) {
                chosen = history.Focus;
            } else if (page >= 0 && page != history.Page) {
                history.Page = page;
                // The new page may have fewer items: focus 9 on a full page becomes 5 on one of
                // three rows, where the items end at 5.
                history.Focus = std::min(history.Focus, history.Items() - 1);
                redraw = true;
            }
        } else if (press.Take()) {
            chosen = ItemUnderPointer(history);
        }
        if (chosen != NoFocus) {
            leave = Choose(graphics, history, chosen, options, result);
            // The press that closed a review is not one for the history.
            press = TFRESHPRESS();
            qz7::FlushKeys();
            redraw = true;
        }
    }
    qz7::FlushKeys();
    RemoveZones();
    // An earlier review that was simply closed has left its result here, and only a Replay may
    // reach the caller.
    if (result.Exit != TREVIEWEXIT::Replay)
        result = {};
    return result;
}

} // namespace carrowby
