#pragma once

// When to ask for the operator's attention. The operator usually works in
// another program: an alarm must show there too. It is asked once until the
// window is next activated, which ends the request, and never while the
// window is the active one.
class AlarmAttention
{
public:
    // An alarm or a failure report was shown.
    void noteAlarm() { m_alarmShown = true; }
    // Whether to ask now for the alarms noted since the last call.
    bool takeRequest(bool windowActive);
    void windowActivated() { m_requested = false; }

private:
    bool m_alarmShown = false;
    bool m_requested = false;
};
