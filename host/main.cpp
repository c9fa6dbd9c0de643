// The editor's host application: loads the add-ons and shows the main window.
#include "host/EditorHost.h"
#include "host/HostMainWindow.h"
#include "platform/hostserver/CAppServer_zel7a.h"
#include "platform/utilities/NS_Utilities.h"

#include <QApplication>

int main(int argc, char** argv) {
    NS_Utilities::setUpHeap();
    QApplication app(argc, argv);
    CEditorHost::setUpApplication();
    // The application server carries the libraries' work to the GUI thread.
    CAppServer_zel7a* server = CAppServer_zel7a::Instance();
    int result = 0;
    {
        HostOptions options;
        options.settingsFile = qEnvironmentVariable(CEditorHost::kSettingsVariable);
        CEditorHost host(options);
        host.start();
        host.mainWindow()->show();
        result = app.exec();
        host.shutdown();
    }
    server->release();
    return result;
}
