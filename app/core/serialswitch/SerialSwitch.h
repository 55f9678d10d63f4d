#pragma once
// The computer's side of the microscope's USB link: the serial switch that
// brings up the USB network adapter, the search for that adapter, and its
// fixed address for the mode.

#include <QString>

#include <functional>

// Sends "ethernet\r\n" to the first serial port of the switch device
// (vendor 158E, product 2005); true when the whole command was written.
bool findComPorts();

// Looks for the USB network adapter (two passes 1 s apart); fills its display
// name and first IPv4 address and returns true when found, else leaves both
// empty.
bool findRndisAdapter(QString& displayName, QString& address);

// The fixed address of the mode's USB network adapter: 192.168.66.100 in
// instrument-client mode ($ZH_ADAPTER_ADDRESS_CLIENT when set), 192.168.200.1
// in local mode ($ZH_ADAPTER_ADDRESS_LOCAL when set).
QString fixedAdapterAddress();

// Gives the USB network adapter the fixed address of the mode and returns the
// address the adapter has afterwards; empty when there is no adapter.
QString configureCameraAdapter();

// Shows a notice and waits until the operator dismisses it; the program
// installs its message box here, tests a double.
using NoticeHandler = std::function<void(const QString& title, const QString& text)>;
void setAdapterNoticeHandler(NoticeHandler handler);

// The pauses of the search (1000 ms); tests may shorten them. The pause
// ends early when the calling thread has been asked to stop.
void setSerialSwitchPause(std::function<void(int ms)> pause);
// One such pause, for the switch-over watcher's own waits.
void serialSwitchPause(int ms);
