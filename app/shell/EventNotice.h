#pragma once
// The event notice and the update check: two workers started at the end of
// start-up. The event notice reads a small key=value page from the
// deployment's https address and, inside its date window and at most once
// per the page's number of days, has the user-interface thread show its
// message and offer its link. The update check hands the program's path to
// an outside updater in the program folder at most once a week.
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tavro {

// A local calendar date.
struct LocalDate {
    int year = 0, month = 0, day = 0;
};

// "2020-12-31" (separator '-') or "2020.12.31" (separator '.'): three
// numbers, the year 1900 or later, the month 1..12, the day 1..31; nothing
// for any other text.
std::optional<LocalDate> ParseStoredDate(const std::string &text, char separator);
// Whole days from local midnight of the date to now (negative for a date
// in the future).
long long DaysSince(const LocalDate &date, std::time_t now);
// The local date of now in the forms the profile stores.
std::string EventDateText(std::time_t now);   // "%d.%02d.%02d"
std::string UpdateDateText(std::time_t now);  // "%04d-%02d-%02d"

// The page's keys and values: lines split at CR, LF or both; the key is the
// text before the first "=", the value the text after it, "=" dropped at
// the key's end and the value's start, both trimmed of blanks and tabs; a
// line with an empty key or value is skipped; a later key replaces an earlier.
std::map<std::string, std::string> ParseEventPage(const std::string &text);

struct EventNotice {
    std::string message;  // "|" already turned into line breaks
    std::string url;      // PersonalUrl as given
    std::string today;    // the date stored once the notice was shown
};

// The notice due now, given the page and the stored UpdateFlag\Event date
// (empty when none): within Begin..End (compared as text; a missing End
// shows nothing) and at least PersonalDay days after the stored date.
std::optional<EventNotice> DueEventNotice(const std::string &page, const std::string &storedEvent, std::time_t now);

// The largest event page read (a few lines of text are expected).
constexpr size_t kMaxEventPageBytes = 64 * 1024;

// The worker: fetches the page from address through the installed HTTP
// client (only an https address is fetched), and when a notice is due
// hands it to show, which runs on the user-interface thread (through post).
void EventNoticeThread(const std::string &address, std::time_t now,
                       const std::function<void(std::function<void()>)> &post,
                       const std::function<void(const EventNotice &)> &show);

// On the user-interface thread: the information box over the main window;
// on OK an http or https PersonalUrl is offered to the launcher (which asks
// first); then the date is stored in UpdateFlag\Event.
void ShowEventNotice(const EventNotice &notice);

// The automatic and manual update check. A zero argument applies the
// weekly rule on UpdateFlag\Date; after the updater was called on that
// path, today's date is stored there.
int UpdateCheckThread(int argument, std::time_t now);
// The outside updater's "ModuleUpdateEx" (address, program, 13) through
// the module loader (program folder only); 0 when library or export is missing.
int CallUpdaterModule(const std::string &address, const std::string &programPath);
// The file name of the automatic check's updater.
std::string UpdaterFileName();
// The running program's full path.
std::string ProgramPath();

}  // namespace tavro
