// External programs started with an argument list, and tab activation.
#include <support/TempFolder.h>
#include <support/datos/MensajesGuionados.h>

#include <genew/servicios/ProgramasYPestanas.h>
#include <platform/ui/StdCtrls.h>

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace qvn;

TEST(SetActiveTab, AHiddenSheetGivesWayToTheFirstVisibleOne)
{
    struct Caso
    {
        QList<bool> visibles;
        int pedida;
        int activa; // -1: the active page does not change
    };
    const Caso casos[] = {
        {{true, true, true}, 2, 2},
        {{true, false, true}, 1, 0},  // the first visible sheet lies before
        {{false, false, true}, 0, 2}, // or after
        {{false, false, false}, 2, -1},
    };
    for (const Caso &c : casos) {
        TPageControl paginas(nullptr, nullptr);
        QList<TTabSheet *> hojas;
        for (int i = 0; i < c.visibles.size(); ++i)
            hojas.append(new TTabSheet(&paginas, &paginas));
        paginas.SetActivePage(hojas[1]);
        for (int i = 0; i < c.visibles.size(); ++i)
            hojas[i]->SetTabVisible(c.visibles[i]);
        TTabSheet *antes = paginas.ActivePage();
        SetActiveTab(&paginas, hojas[c.pedida]);
        EXPECT_EQ(paginas.ActivePage(), c.activa < 0 ? antes : hojas[c.activa]) << c.pedida;
    }
    SetActiveTab(nullptr, nullptr);
}

TEST(ExecuteWindowsProgram, ArgumentsReachTheProgramAsTheyAreWithoutAShell)
{
    test::MensajesGuionados mensajes;
    RegistrarServicioMensajes(&mensajes);
    test::TempFolder carpeta;
    const QString salida = carpeta.File("args.txt");
    const QString programa = carpeta.File("eco prog");
    QFile guion(programa);
    ASSERT_TRUE(guion.open(QIODevice::WriteOnly));
    guion.write(
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1.tmp\" && mv \"%1.tmp\" \"%1\"\n").arg(salida).toUtf8());
    guion.close();
    guion.setPermissions(guion.permissions() | QFileDevice::ExeOwner);

    const QStringList argumentos{"U=ana maría", "I=1", "$(touch " + carpeta.File("hecho") + ")", "a;b"};
    ASSERT_TRUE(ExecuteWindowsProgram(programa, argumentos, QStringLiteral("Normal")));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(salida), 5000);
    QFile leido(salida);
    ASSERT_TRUE(leido.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(leido.readAll()).split('\n', Qt::SkipEmptyParts), argumentos);
    EXPECT_FALSE(QFile::exists(carpeta.File("hecho")));

    EXPECT_FALSE(ExecuteWindowsProgram(carpeta.File("falta"), QStringLiteral("SinMensaje")));
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
    EXPECT_FALSE(ExecuteWindowsProgram(carpeta.File("falta"), QStringList{"x"}, QStringLiteral("Normal")));
    EXPECT_EQ(mensajes.Textos(), QStringList{"El archivo " + carpeta.File("falta") + " x no ha sido encontrado."});
    RegistrarServicioMensajes(nullptr);
}
