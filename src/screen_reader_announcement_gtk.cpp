#include "screen_reader_announcement.h"

#include <gtk/gtk.h>

// An accessible object that is shown and says what its name says.
struct PelvaroAnnouncement
{
    AtkObject parent;
};
struct PelvaroAnnouncementClass
{
    AtkObjectClass parentClass;
};
G_DEFINE_TYPE(PelvaroAnnouncement, pelvaro_announcement, ATK_TYPE_OBJECT)

namespace
{
// A screen reader ignores what has no state.
AtkStateSet* refShownState(AtkObject* announcement)
{
    AtkStateSet* const states = ATK_OBJECT_CLASS(pelvaro_announcement_parent_class)->ref_state_set(announcement);
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    atk_state_set_add_state(states, ATK_STATE_SHOWING);
    return states;
}
}  // namespace

static void pelvaro_announcement_class_init(PelvaroAnnouncementClass* announcementClass)
{
    ATK_OBJECT_CLASS(announcementClass)->ref_state_set = refShownState;
}

static void pelvaro_announcement_init(PelvaroAnnouncement*)
{
}

namespace
{
// The accessible object that told the last news, kept until the next, since
// a screen reader asks for its name after it has shown.
const char* const kLastAnnouncement = "pelvaro-announcement";

}  // namespace

void announceToScreenReaders(wxTextCtrl& view, const wxString& text)
{
    // ATK 2.46 has no call for an announcement. An object that becomes
    // showing is one, where its role is one that a screen reader speaks when
    // it shows: Orca 43 says the name of an info bar, and before it "alert" or
    // "notification" for those roles. An object of its own each time, since
    // the screen reader asks for the name later.
    GtkWidget* const widget = view.GetConnectWidget();
    AtkObject* const announcement = ATK_OBJECT(g_object_new(pelvaro_announcement_get_type(), nullptr));
    atk_object_set_role(announcement, ATK_ROLE_INFO_BAR);
    atk_object_set_name(announcement, text.utf8_str());
    atk_object_set_parent(announcement, gtk_widget_get_accessible(widget));
    atk_object_notify_state_change(announcement, ATK_STATE_SHOWING, TRUE);
    g_object_set_data_full(G_OBJECT(widget), kLastAnnouncement, announcement, g_object_unref);
}
