/*
 * Builds the launcher's form: a dark dialog, a fixed container with a grid of three rows and two
 * columns, and the logo below it. setupUi creates the tiles through makeTile, which gives them the
 * same font, size policy and palette, and ends with retranslateUi, which needs all the widgets to
 * exist. Widgets are owned by their Qt parents, so the form's pointers are valid only while the
 * dialog lives.
 */
#include "StartupWinForm.h"

#include "wMetroPanel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>

namespace {

// Works on a copy and changes just the Base and Window roles, so the other roles keep the caller's
// colours. Window is the same grey in all three groups, while Base drops from 51 to 48 when
// disabled.
QPalette dialogPalette(QPalette pal)
{
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setBrush(group, QPalette::Base, QColor(51, 51, 51));
        pal.setBrush(group, QPalette::Window, QColor(48, 48, 48));
    }
    pal.setBrush(QPalette::Disabled, QPalette::Base, QColor(48, 48, 48));
    pal.setBrush(QPalette::Disabled, QPalette::Window, QColor(48, 48, 48));
    return pal;
}

QPalette tilePalette(QPalette pal)
{
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Only the text roles depend on the state: blue when disabled, light grey otherwise. The
        // remaining roles get one colour for all three groups.
        const QColor text = group == QPalette::Disabled ? QColor(0, 169, 224) : QColor(231, 231, 231);
        pal.setBrush(group, QPalette::WindowText, text);
        pal.setBrush(group, QPalette::Text, text);
        pal.setBrush(group, QPalette::ButtonText, text);
        pal.setBrush(group, QPalette::Button, QColor(66, 109, 169));
        pal.setBrush(group, QPalette::Mid, QColor(66, 109, 169));
        pal.setBrush(group, QPalette::Light, QColor(80, 7, 120));
        pal.setBrush(group, QPalette::Dark, QColor(0, 169, 224));
        pal.setBrush(group, QPalette::BrightText, QColor(Qt::white));
    }
    return pal;
}

wMetroPanel* makeTile(QWidget* parent, const char* name)
{
    auto* tile = new wMetroPanel(parent);
    tile->setObjectName(name);
    // Minimum makes the size hint the lower limit and lets the tile grow to fill its grid cell.
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    tile->setSizePolicy(policy);
    QFont font("Arial", 14);
    font.setBold(true);
    tile->setFont(font);
    tile->setAutoFillBackground(false);
    tile->setIconSize(QSize(48, 48));
    tile->setPalette(tilePalette(tile->palette()));
    return tile;
}

} // namespace

namespace Ui {

void StartupWin::setupUi(QWidget* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName("StartupWin");
    // StartupWin computes its screen position from this size, and its splash is exactly half of
    // it, so the three must change together.
    dialog->resize(1200, 650);
    dialog->setPalette(dialogPalette(dialog->palette()));

    layoutWidget = new QWidget(dialog);
    layoutWidget->setObjectName("layoutWidget");
    // Fixed geometry, not tied to the dialog's size: 260 + 681 = 941 leaves 259 pixels on the
    // right, and 130 + 381 = 511 leaves room for the logo at y = 569.
    layoutWidget->setGeometry(260, 130, 681, 381);
    gridLayout = new QGridLayout(layoutWidget);
    gridLayout->setObjectName("gridLayout");
    gridLayout->setContentsMargins(0, 0, 0, 0);

    instrumentBtn = makeTile(layoutWidget, "instrumentBtn");
    gridLayout->addWidget(instrumentBtn, 0, 0);
    setupBtn = makeTile(layoutWidget, "setupBtn");
    gridLayout->addWidget(setupBtn, 0, 1);
    DUTBtn = makeTile(layoutWidget, "DUTBtn");
    gridLayout->addWidget(DUTBtn, 1, 0);

    // Two tiles share this cell. A layout gives hidden widgets no space, so when StartupWin hides
    // reportBtn, databaseBtn takes the whole cell; profileBtn gains in the same way from the
    // hidden mControlBtn.
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName("horizontalLayout_2");
    reportBtn = makeTile(layoutWidget, "reportBtn");
    horizontalLayout_2->addWidget(reportBtn);
    databaseBtn = makeTile(layoutWidget, "databaseBtn");
    horizontalLayout_2->addWidget(databaseBtn);
    gridLayout->addLayout(horizontalLayout_2, 1, 1);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName("horizontalLayout");
    profileBtn = makeTile(layoutWidget, "profileBtn");
    horizontalLayout->addWidget(profileBtn);
    mControlBtn = makeTile(layoutWidget, "mControlBtn");
    horizontalLayout->addWidget(mControlBtn);
    gridLayout->addLayout(horizontalLayout, 2, 0);

    operatorBtn = makeTile(layoutWidget, "operatorBtn");
    gridLayout->addWidget(operatorBtn, 2, 1);

    lblLogo = new QLabel(dialog);
    lblLogo->setObjectName("lblLogo");
    lblLogo->setGeometry(30, 569, 381, 50);
    QFont logoFont = lblLogo->font();
    logoFont.setPointSize(24);
    logoFont.setBold(true);
    lblLogo->setFont(logoFont);

    // Each call starts with the tile that ended the one before, which makes a single chain: down
    // the left column, then down the right. Without it the focus would follow the order of
    // creation.
    QWidget::setTabOrder(instrumentBtn, DUTBtn);
    QWidget::setTabOrder(DUTBtn, profileBtn);
    QWidget::setTabOrder(profileBtn, mControlBtn);
    QWidget::setTabOrder(mControlBtn, setupBtn);
    QWidget::setTabOrder(setupBtn, reportBtn);
    QWidget::setTabOrder(reportBtn, databaseBtn);
    QWidget::setTabOrder(databaseBtn, operatorBtn);

    retranslateUi(dialog);
    // Looks for slots named on_<object>_<signal>, so the object names must be set by now. The
    // launcher's slots have no such names, which is why StartupWin connects them itself.
    QMetaObject::connectSlotsByName(dialog);
}

void StartupWin::retranslateUi(QWidget* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("StartupWin", "Form"));
    for (wMetroPanel* tile : {instrumentBtn, setupBtn, DUTBtn, reportBtn, databaseBtn, profileBtn, mControlBtn, operatorBtn})
        tile->setText(QString());
    lblLogo->setText(QCoreApplication::translate("StartupWin", "GlintraxAPEX"));
}

} // namespace Ui
