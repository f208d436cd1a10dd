#pragma once

#include <wx/notebook.h>

// Ctrl+PgDn and Ctrl+PgUp turn `notebook`'s page from anywhere inside its
// pages, also from a text view, which would take the keys for itself: the
// operator reading an alarm is in one. The tab row keeps its own handling.
void turnPagesWithKeys(wxNotebook& notebook);
