/*
 * Decides whether to ask for attention; each call uses up the noted alarm, even when refused.
 */
#include "alarm_attention.h"

bool AlarmAttention::takeRequest(bool windowActive)
{
    const bool alarmShown = m_alarmShown;
    m_alarmShown = false;
    if (!alarmShown || m_requested || windowActive)
        return false;
    m_requested = true;
    return true;
}
