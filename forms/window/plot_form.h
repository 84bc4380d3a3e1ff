// The plot form (グラフ) of the windowed solver: the function of the last
// completed run over its bounds, with every root of the all-roots search
// marked by its kind, the poles, jumps and stretches without a value
// shaded, and the Brent scan's roots shown faintly where they differ;
// beside it the list of roots, which can be copied as text.
//
// Reading the plot: the wheel zooms about the pointer, dragging a box with
// the left button zooms to it, dragging with the right or middle button
// (or the arrow keys) pans, + and - zoom, Home returns to the bounds.
#pragma once

#include "forms.h"
#include "plot.h"

class QWidget;

namespace zerkon::window {

// The plot command's handler (FE$GRAPH_ON): opens the plot form for the
// last run that ended without a fatal code, or says that there is none.
void GraphOn(forms::Form &form);

// After a completed run: keeps it for the plot form and, when the plot
// form is open, shows the run there.
void PlotFormFollowsRun(forms::Form &mainForm);

// Tests: the plot form's window, its plot and what the plot shows (nullptr
// while there is no plot form).
QWidget *PlotFormWindow();
QWidget *PlotFormView();
const plot::Picture *PlotFormPicture();

}  // namespace zerkon::window
