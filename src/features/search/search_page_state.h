#pragma once

#include "features/home/records/search_field.h"
#include "features/home/records/search_sort.h"
#include "features/home/records/user_profile.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppController;

// The search page's input: the text, the type (综合, 文章, 视频 or 用户), and for content the field, the sort
// and whether the filter panel is open. The searches and their results are the controller's; a change of
// the selection searches again at once when there is a keyword.
class SearchPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    // The field's text as typed.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(int type READ type NOTIFY selectionChanged FINAL)
    // SearchField and SearchSort as their numbers.
    Q_PROPERTY(int field READ fieldValue NOTIFY selectionChanged FINAL)
    Q_PROPERTY(int sort READ sortValue NOTIFY selectionChanged FINAL)
    Q_PROPERTY(bool panelExpanded READ panelExpanded NOTIFY selectionChanged FINAL)
    // The type 用户 shows the user results and no filters.
    Q_PROPERTY(bool users READ users NOTIFY selectionChanged FINAL)
    // [{value, label}] in the order shown.
    Q_PROPERTY(QVariantList typeOptions READ typeOptions CONSTANT FINAL)
    Q_PROPERTY(QVariantList fieldOptions READ fieldOptions CONSTANT FINAL)
    Q_PROPERTY(QVariantList sortOptions READ sortOptions CONSTANT FINAL)

public:
    static constexpr int allTypes = -1;
    static constexpr int userType = 2;

    explicit SearchPageState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    int type() const { return m_type; }
    SearchField field() const { return m_field; }
    SearchSort sort() const { return m_sort; }
    bool panelExpanded() const { return m_panelExpanded; }
    bool users() const { return m_type == userType; }
    static QVariantList typeOptions();
    static QVariantList fieldOptions();
    static QVariantList sortOptions();

    // The search of the current type with the text; the controller clears its results for a blank one.
    QCoro::Task<> search(QString text);

    // The arrow button: the field's text.
    Q_INVOKABLE void searchText();
    // The keyboard's search action with the submitted text.
    Q_INVOKABLE void submit(const QString &text);
    // Every tap on a type searches again, also on the selected one; 用户 closes the panel.
    Q_INVOKABLE void selectType(int type);
    // An unchanged field or sort does nothing.
    Q_INVOKABLE void selectField(int field);
    Q_INVOKABLE void selectSort(int sort);
    Q_INVOKABLE void togglePanel();
    Q_INVOKABLE void loadMore();
    // The row's member itself: its id read in QML would be a JS number, which rounds an id past 2^53.
    Q_INVOKABLE void openUser(const UserProfile &user);

Q_SIGNALS:
    void controllerChanged();
    void textChanged();
    void selectionChanged();

private:
    int fieldValue() const { return int(m_field); }
    int sortValue() const { return int(m_sort); }
    // Again with the field's text, when it holds more than blanks.
    void searchAgain();

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    QString m_text;
    int m_type = allTypes;
    SearchField m_field = SearchField::titleAndContent;
    SearchSort m_sort = SearchSort::relevance;
    bool m_panelExpanded = false;
};
