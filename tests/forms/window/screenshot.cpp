// zerkon-window-screenshot FOLDER: runs the windowed solver's real forms and
// handlers, types x^3-3*x+1, presses "実　行" and saves pictures of the main
// form and the result form to FOLDER/window-main.png and
// FOLDER/window-result.png; then solves sqrt(4-x*x)*sin(3*x)/(x-1.5) over
// -3..3, chooses グラフ and saves the plot form to FOLDER/window-plot.png. Run it in an empty current directory (it
// starts and ends the program, which reads and writes the list file
// there), offscreen or on a display.
#include "plot_form.h"
#include "window.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>

#include <cstdio>

namespace {

bool Save(QWidget *window, const std::string &path) {
    QApplication::processEvents();
    if (window->grab().save(QString::fromStdString(path), "PNG")) return true;
    std::fprintf(stderr, "zerkon-window-screenshot: %s cannot be written\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    namespace forms = zerkon::forms;
    namespace window = zerkon::window;
    if (argc != 2) {
        std::fprintf(stderr, "usage: zerkon-window-screenshot FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    forms::Application application(argc, argv);
    // A box would wait for a click that never comes.
    forms::SetMessageBoxSeam([](const forms::MessageBoxRequest &request) {
        std::fprintf(stderr, "[%s] %s\n", request.caption.toStdString().c_str(), request.text.toStdString().c_str());
        return request.buttons == forms::Buttons::YesNo ? forms::Answer::No : forms::Answer::Ok;
    });
    std::unique_ptr<forms::Form> mainForm = window::LoadMainForm();
    if (mainForm == nullptr) return 1;
    mainForm->Show();
    window::MainFormStart(*mainForm);
    qobject_cast<QComboBox *>(mainForm->Control("COMBO1"))->setEditText("x^3-3*x+1");
    qobject_cast<QPushButton *>(mainForm->Control("BUTTON1"))->click();
    QApplication::processEvents();
    if (window::State().resultForm == nullptr) return 1;
    bool saved = Save(mainForm->Window(), folder + "/window-main.png") &&
                 Save(window::State().resultForm->Window(), folder + "/window-result.png");
    // The plot of an equation with a pole, stretches without a value and
    // roots that 実　行 does not find: solved first, then グラフ, which
    // stands beside ヘルプ on the menu bar.
    qobject_cast<QLineEdit *>(mainForm->Control("EDIT2"))->setText("-3");
    qobject_cast<QLineEdit *>(mainForm->Control("EDIT1"))->setText("3");
    qobject_cast<QComboBox *>(mainForm->Control("COMBO1"))->setEditText("sqrt(4-x*x)*sin(3*x)/(x-1.5)");
    qobject_cast<QPushButton *>(mainForm->Control("BUTTON1"))->click();
    qobject_cast<QMainWindow *>(mainForm->Window())->menuBar()->actions().at(1)->trigger();
    saved = saved && window::PlotFormWindow() != nullptr && Save(window::PlotFormWindow(), folder + "/window-plot.png");
    window::State().resultForm.reset();
    return saved ? 0 : 1;
}
