// The confirmations patch pop-ups ask before they apply a new choice. From
// two preferences (5: always ask; 13: ask when the change cancels another
// patch) and the console memory each decides whether to ask "Change patch?",
// naming what changes from what to what and which patch it cancels.
#pragma once

#include "platform/utilities/NS_Utilities.h"

#include <QObject>
#include <QString>

class CPopup_zel7a;
class CSearchablePopup;
class IMemAPI;

namespace NSPatchCommon {

// The names of output sources 100 to 106 (monitor, oscillator, talkback,
// cue); empty outside.
QString fixedSourceName(int source);

// A patch destination's occupant: the source feeding it (0: free) and the
// text type that names that source.
struct Occupant {
    int source = 0;
    int textType = 0;
};

// Destinations as the pop-up lists number them; an occupant of 0 for a
// number outside the list.
Occupant outputPortOccupant(IMemAPI& api, int choice); // output ports
Occupant directOutOccupant(IMemAPI& api, int choice);  // direct-out destinations
Occupant insertInOccupant(IMemAPI& api, int choice);   // insert-in sources (GEQ outputs)
Occupant insertOutOccupant(IMemAPI& api, int choice);  // insert-out destinations

// The two preferences the confirmations follow.
struct PatchPreferences {
    bool always = false;    // ask before every patch change
    bool conflicts = false; // ask before a change that cancels another patch
    bool askAny() const { return always || conflicts; }
};
// As api's preferences hold them; neither without a memory API or preferences.
PatchPreferences patchPreferences(IMemAPI* api);

// What the classes share: the memory API, the preferences and the question.
class PatchConfirmation : public QObject, public NS_Utilities::IConfirmUserAction {
    Q_OBJECT
public:
    PatchConfirmation(IMemAPI* api, QObject* parent);

protected:
    // The two preferences; false when there is no memory API or no preferences.
    bool readPreferences(bool& always, bool& conflicts) const;
    QString text(int type, int value, int channel) const;
    // 0 when ask is false or the user answers Yes, else 0x80000008.
    int ask(bool ask, const QString& question) const;

    IMemAPI* m_api;
};

// The input patch of a channel strip.
class InPatchIConfirmUserAction : public PatchConfirmation {
    Q_OBJECT
public:
    InPatchIConfirmUserAction(IMemAPI* api, QObject* parent, CPopup_zel7a* popup);
    int confirm(QWidget* sender, int current, int wanted) override;

private:
    CPopup_zel7a* m_popup;
    short m_element = -1;
    short m_parameter = -1;
};

// The confirmations of searchable pop-ups: the output patch of a source,
// direct outs, insert in and insert out of a channel.
class SearchablePatchConfirmation : public PatchConfirmation {
    Q_OBJECT
public:
    enum Kind { OutPatch, DirectOut, InsertIn, InsertOut };
    SearchablePatchConfirmation(Kind kind, IMemAPI* api, QObject* parent, CSearchablePopup* popup);
    int confirm(QWidget* sender, int current, int wanted) override;

private:
    Kind m_kind;
    CSearchablePopup* m_popup;
};

// One class per kind, as the windows install them.
template <SearchablePatchConfirmation::Kind kind>
class SearchableConfirmationOf : public SearchablePatchConfirmation {
public:
    SearchableConfirmationOf(IMemAPI* api, QObject* parent, CSearchablePopup* popup)
        : SearchablePatchConfirmation(kind, api, parent, popup) {}
};
using OutPatchIConfirmUserAction = SearchableConfirmationOf<SearchablePatchConfirmation::OutPatch>;
using DirectOutIConfirmUserAction = SearchableConfirmationOf<SearchablePatchConfirmation::DirectOut>;
using InsertInIConfirmUserAction = SearchableConfirmationOf<SearchablePatchConfirmation::InsertIn>;
using InsertOutIConfirmUserAction = SearchableConfirmationOf<SearchablePatchConfirmation::InsertOut>;

} // namespace NSPatchCommon
