// The floor of the till's start to the login: a program that does only what any start of a
// widget program on this database must do. It makes the widget application, shows a bare
// window, attaches the database file named on its command line through the same embedded
// engine and client library the till uses (one statement, so that the attachment is real),
// and ends. The start bench runs it beside the till's program in the same run.
#include <soci/firebird/soci-firebird.h>
#include <soci/soci.h>

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <database file>\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    QApplication application(argc, argv);
    QWidget window;
    window.resize(800, 600);
    window.show();
    QApplication::processEvents();
    try {
        soci::session session(soci::firebird,
                              "service=" + file + " user=SYSDBA password=masterkey charset=UTF8");
        int relations = 0;
        session << "SELECT COUNT(*) FROM RDB$RELATIONS", soci::into(relations);
        session.commit();
        session.close();
        if (relations <= 0)
            return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
