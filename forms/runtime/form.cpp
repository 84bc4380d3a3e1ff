// Forms built from stored form descriptions: the drawing surface that
// replays a form's drawing, the delivery of events to the program's
// handlers, and the form's geometry.
#include "forms.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QUiLoader>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <strings.h>

namespace zerkon::forms {

namespace {

int Clamp(int value) { return std::clamp(value, kMinCoordinate, kMaxCoordinate); }

// The client area of a form: paints the back colour (once one is set) and
// then every recorded drawing operation, in order, on each paint.
class Surface : public QWidget {
public:
    explicit Surface(QWidget *parent) : QWidget(parent) {}

    std::vector<DrawOp> ops;
    QColor drawColour = Qt::black;
    QColor backColour;  // invalid until set: the palette's background shows
    bool bold = false;

    QFont DrawingFont(bool withBold) const {
        QFont f = font();
        f.setBold(withBold);
        return f;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        if (backColour.isValid()) painter.fillRect(rect(), backColour);
        for (const DrawOp &op : ops) Replay(painter, op);
    }

private:
    void Replay(QPainter &painter, const DrawOp &op) {
        switch (op.kind) {
        case DrawOp::Kind::Text: {
            QFont f = DrawingFont(op.bold);
            painter.setFont(f);
            painter.setPen(op.colour);
            // Qt draws text at its baseline; the operation gives the top.
            painter.drawText(QPoint(op.x1, op.y1 + QFontMetrics(f).ascent()), ToQString(op.text));
            break;
        }
        case DrawOp::Kind::Line:
            painter.setPen(QPen(op.colour, 0));
            painter.drawLine(op.x1, op.y1, op.x2, op.y2);
            painter.drawPoint(op.x2, op.y2);
            break;
        case DrawOp::Kind::Box: {
            QRect box(QPoint(std::min(op.x1, op.x2), std::min(op.y1, op.y2)),
                      QPoint(std::max(op.x1, op.x2), std::max(op.y1, op.y2)));
            painter.fillRect(box, op.colour);
            break;
        }
        }
    }
};

// An editable list box of a form keeps the text as typed: Qt's combo box
// would complete it from the list (inline, ignoring letter case, so typing
// "X^2" could become a stored "x^2-1") and insert it into the list on
// Enter. Neither is what a form's list box does.
void KeepTypedText(QComboBox *combo) {
    if (!combo->isEditable()) return;
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
}

// Builds plain widgets as drawing surfaces: the top of a form description,
// or the central widget of a main window with a menu bar.
class FormLoader : public QUiLoader {
public:
    QWidget *createWidget(const QString &className, QWidget *parent, const QString &name) override {
        if (className == QLatin1String("QWidget") &&
            (parent == nullptr || qobject_cast<QMainWindow *>(parent) != nullptr)) {
            auto *surface = new Surface(parent);
            surface->setObjectName(name);
            return surface;
        }
        return QUiLoader::createWidget(className, parent, name);
    }
};

// Font sizes in a description are points on a 96 dots-per-inch screen,
// the screen the forms were laid out for. They are fixed in pixels, so
// that text keeps fitting the fixed geometry on any screen.
constexpr double kFormDotsPerInch = 96.0;

void FixFontSizesInPixels(QWidget *root) {
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        if (!widget->testAttribute(Qt::WA_SetFont)) continue;
        QFont font = widget->font();
        if (font.pointSizeF() <= 0) continue;
        font.setPixelSize(qRound(font.pointSizeF() * kFormDotsPerInch / 72.0));
        widget->setFont(font);
    }
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// One event waiting for delivery.
struct PendingEvent {
    QPointer<QWidget> window;  // null once the form is gone
    Form *form;
    Handler handler;
};

// Handlers run one at a time: an event raised while one runs (by a change
// the handler makes, or from a nested event loop) waits in the queue.
bool handlerRunning = false;
std::deque<PendingEvent> pendingEvents;

void Deliver(PendingEvent event) {
    pendingEvents.push_back(event);
    if (handlerRunning) return;
    handlerRunning = true;
    while (!pendingEvents.empty()) {
        PendingEvent next = pendingEvents.front();
        pendingEvents.pop_front();
        if (next.window != nullptr) next.handler(*next.form);
    }
    handlerRunning = false;
}

}  // namespace

struct Form::Impl {
    std::string name;
    QPointer<QWidget> root;
    QPointer<Surface> surface;
    HandlerTable handlers;
    QEventLoop *mainLoop = nullptr;  // set while RunMainForm waits on this form

    Handler Find(const std::string &eventName) const {
        for (const HandlerEntry &entry : handlers)
            if (entry.name != nullptr && SameName(entry.name, eventName)) return entry.handler;
        return nullptr;
    }
};

namespace {

// Ends RunMainForm's loop when the main form is closed.
class CloseWatcher : public QObject {
public:
    CloseWatcher(Form::Impl *impl, QObject *parent) : QObject(parent), impl_(impl) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Close && impl_->mainLoop != nullptr)
            QMetaObject::invokeMethod(impl_->mainLoop, &QEventLoop::quit, Qt::QueuedConnection);
        return false;
    }

private:
    Form::Impl *impl_;
};

void Raise(Form &form, Form::Impl &impl, const QString &objectName, const char *event) {
    std::string eventName = "FE$" + objectName.toUpper().toStdString() + "_" + event;
    Handler handler = impl.Find(eventName);
    if (handler != nullptr) Deliver({impl.root, &form, handler});
}

void BindEvents(Form &form, Form::Impl &impl) {
    QWidget *root = impl.root;
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        QObject::connect(button, &QAbstractButton::clicked, root,
                         [&form, &impl, button] { Raise(form, impl, button->objectName(), "ON"); });
    }
    for (QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        if (qobject_cast<QComboBox *>(edit->parentWidget()) != nullptr) continue;
        QObject::connect(edit, &QLineEdit::textChanged, root,
                         [&form, &impl, edit] { Raise(form, impl, edit->objectName(), "CHANGE"); });
    }
    for (QComboBox *combo : root->findChildren<QComboBox *>()) {
        KeepTypedText(combo);
        QObject::connect(combo, &QComboBox::editTextChanged, root,
                         [&form, &impl, combo] { Raise(form, impl, combo->objectName(), "CHANGE"); });
    }
    for (QAction *action : root->findChildren<QAction *>()) {
        if (action->objectName().isEmpty()) continue;
        QObject::connect(action, &QAction::triggered, root,
                         [&form, &impl, action] { Raise(form, impl, action->objectName(), "ON"); });
    }
}

}  // namespace

Form::Form(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Form::~Form() {
    if (impl_->root != nullptr) delete impl_->root.data();
}

std::unique_ptr<Form> LoadForm(const std::string &fileName, HandlerTable handlers) {
    const std::string path =
        (!fileName.empty() && fileName[0] == '/') ? fileName : DataFile(fileName, ProgramFolder());
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "form description %s cannot be read\n", path.c_str());
        return nullptr;
    }
    FormLoader loader;
    QWidget *root = loader.load(&file);
    if (root == nullptr) {
        std::fprintf(stderr, "form description %s is not valid: %s\n", path.c_str(),
                     loader.errorString().toStdString().c_str());
        return nullptr;
    }
    FixFontSizesInPixels(root);
    auto *surface = dynamic_cast<Surface *>(root);
    if (auto *mainWindow = qobject_cast<QMainWindow *>(root))
        surface = dynamic_cast<Surface *>(mainWindow->centralWidget());
    if (surface == nullptr) {
        // A description of another kind still gets a drawing area.
        surface = new Surface(root);
        surface->setGeometry(root->rect());
        surface->lower();
    }

    auto impl = std::make_unique<Form::Impl>();
    impl->name = root->objectName().toUpper().toStdString();
    impl->root = root;
    impl->surface = surface;
    impl->handlers = handlers;
    std::unique_ptr<Form> form(new Form(std::move(impl)));
    root->installEventFilter(new CloseWatcher(form->impl_.get(), root));
    BindEvents(*form, *form->impl_);
    return form;
}

int RunMainForm(Form &mainForm) {
    Form::Impl &impl = *mainForm.impl_;
    mainForm.Show();
    Raise(mainForm, impl, QString::fromStdString(impl.name), "START");
    if (mainForm.IsOpen()) {
        QEventLoop loop;
        impl.mainLoop = &loop;
        loop.exec();
        impl.mainLoop = nullptr;
    }
    Raise(mainForm, impl, QString::fromStdString(impl.name), "END");
    return 0;
}

const std::string &Form::Name() const { return impl_->name; }
QWidget *Form::Window() const { return impl_->root; }
QWidget *Form::Client() const { return impl_->surface; }

bool Form::IsOpen() const { return impl_->root != nullptr && impl_->root->isVisible(); }

void Form::Show() {
    if (impl_->root == nullptr) return;
    impl_->root->showNormal();
    impl_->root->raise();
}

QWidget *Form::Control(std::string_view name) const {
    if (impl_->root == nullptr) return nullptr;
    for (QWidget *child : impl_->root->findChildren<QWidget *>()) {
        const std::string objectName = child->objectName().toStdString();
        if (!objectName.empty() && SameName(objectName, name)) return child;
    }
    return nullptr;
}

void Form::DrawText(int x, int y, std::string_view cp932) { DrawText(x, y, cp932, DrawColour()); }

void Form::DrawText(int x, int y, std::string_view cp932, QColor colour) {
    Surface *s = impl_->surface;
    if (s == nullptr) return;
    s->ops.push_back({DrawOp::Kind::Text, Clamp(x), Clamp(y), 0, 0, colour, std::string(cp932), s->bold});
    s->update();
}

void Form::DrawLine(int x1, int y1, int x2, int y2) { DrawLine(x1, y1, x2, y2, DrawColour()); }

void Form::DrawLine(int x1, int y1, int x2, int y2, QColor colour) {
    Surface *s = impl_->surface;
    if (s == nullptr) return;
    s->ops.push_back({DrawOp::Kind::Line, Clamp(x1), Clamp(y1), Clamp(x2), Clamp(y2), colour, {}, false});
    s->update();
}

void Form::FillBox(int x1, int y1, int x2, int y2, QColor colour) {
    Surface *s = impl_->surface;
    if (s == nullptr) return;
    s->ops.push_back({DrawOp::Kind::Box, Clamp(x1), Clamp(y1), Clamp(x2), Clamp(y2), colour, {}, false});
    s->update();
}

void Form::SetBold(bool bold) {
    if (impl_->surface != nullptr) impl_->surface->bold = bold;
}

void Form::SetDrawColour(QColor colour) {
    if (impl_->surface != nullptr) impl_->surface->drawColour = colour;
}

QColor Form::DrawColour() const {
    return impl_->surface != nullptr ? impl_->surface->drawColour : QColor(Qt::black);
}

void Form::SetBackColour(QColor colour) {
    if (impl_->surface == nullptr) return;
    impl_->surface->backColour = colour;
    impl_->surface->update();
}

void Form::Clear() {
    if (impl_->surface == nullptr) return;
    impl_->surface->ops.clear();
    impl_->surface->update();
}

const std::vector<DrawOp> &Form::Drawing() const {
    static const std::vector<DrawOp> none;
    return impl_->surface != nullptr ? impl_->surface->ops : none;
}

int Form::TextWidth(std::string_view cp932) const {
    Surface *s = impl_->surface;
    if (s == nullptr) return 0;
    return QFontMetrics(s->DrawingFont(s->bold)).horizontalAdvance(ToQString(cp932));
}

int Form::TextHeight(std::string_view) const {
    Surface *s = impl_->surface;
    if (s == nullptr) return 0;
    return QFontMetrics(s->DrawingFont(s->bold)).height();
}

void Form::SetClientSize(int width, int height) {
    QWidget *root = impl_->root;
    if (root == nullptr) return;
    width = std::clamp(width, 0, kMaxCoordinate);
    height = std::clamp(height, 0, kMaxCoordinate);
    // A menu bar sits above the client area inside the window.
    int extraHeight = 0;
    if (auto *mainWindow = qobject_cast<QMainWindow *>(root)) {
        QWidget *menu = mainWindow->menuWidget();
        if (menu != nullptr && !menu->isHidden()) extraHeight = menu->sizeHint().height();
    }
    root->resize(width, height + extraHeight);
}

QSize Form::ClientSize() const {
    return impl_->surface != nullptr ? impl_->surface->size() : QSize();
}

QRect Form::OuterGeometry() const {
    return impl_->root != nullptr ? impl_->root->frameGeometry() : QRect();
}

void Form::Move(int x, int y) {
    if (impl_->root != nullptr) impl_->root->move(Clamp(x), Clamp(y));
}

}  // namespace zerkon::forms
