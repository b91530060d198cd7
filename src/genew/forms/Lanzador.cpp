#include "Lanzador.h"
#include "FormsRegistrados.h"

#include <genew/data/Funciones.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/ui/Application.h>

#include <QElapsedTimer>
#include <QHash>
#include <QThread>

namespace qvn {

namespace {

QHash<QString, TFormClass> &Clases()
{
    static QHash<QString, TFormClass> clases;
    return clases;
}

bool Coincide(TForm *Hijo, const QString &NombreForm, const QString &Opciones)
{
    if (ObtenerToken(0, Hijo->Name(), QStringLiteral("_")) != NombreForm)
        return false;
    if (Opciones.contains(QLatin1String("Tag1")) && Hijo->Tag() == 1)
        return true;
    if (Opciones.contains(QLatin1String("Tag2")) && Hijo->Tag() == 2)
        return true;
    return !Opciones.contains(QLatin1String("Tag"));
}

TForm *Crear(const TFormClass &Clase)
{
    TForm *form = Clase(&TApplicationRegistry::Instance());
    form->Show();
    return form;
}

} // namespace

void LlamarPrograma(const TFormClass &Clase, TForm *&Form, const QString &NombreForm, const QString &Opciones)
{
    TForm *principal = Application().MainForm();
    TForm *encontrado = nullptr;
    for (int i = principal ? principal->MDIChildCount() - 1 : -1; i >= 0; --i) {
        TForm *hijo = principal->MDIChildren(i);
        if (Coincide(hijo, NombreForm, Opciones)) {
            encontrado = hijo;
            break;
        }
    }
    QString accion;
    if (Opciones.contains(QLatin1String("Create")) || !encontrado) {
        Form = Crear(Clase);
        accion = QStringLiteral("Create");
        if (encontrado)
            encontrado->Close();
    } else {
        Form = encontrado;
        if (encontrado->WindowState() != TWindowState::wsNormal) {
            encontrado->SetWindowState(TWindowState::wsNormal);
            encontrado->Show();
            accion = QStringLiteral("Restore");
        } else {
            encontrado->Show();
            accion = QStringLiteral("Show");
        }
    }
    TForm *activo = principal && principal->ActiveMDIChild() ? principal->ActiveMDIChild() : Form;
    if (activo) {
        if (Opciones.contains(QLatin1String("Tag1")))
            activo->SetTag(1);
        else if (Opciones.contains(QLatin1String("Tag2")))
            activo->SetTag(2);
    }
    if (ModuloDatos)
        ModuloDatos->RegistrarAccesoAPrograma(Form->Name(), Form->Caption(), accion);
}

bool FormActivado(const QString &NombreForm)
{
    TForm *principal = Application().MainForm();
    for (int i = principal ? principal->MDIChildCount() - 1 : -1; i >= 0; --i)
        if (principal->MDIChildren(i)->Name() == NombreForm)
            return true;
    return false;
}

QString CerrarForm(TForm *F, const QString &Opciones)
{
    if (!F || !FormActivado(F->Name()))
        return {};
    bool ok = false;
    int espera = TextoEntre(Opciones, QStringLiteral("Delay="), QStringLiteral(",")).toInt(&ok);
    if (!ok)
        espera = 500;
    F->Close();
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < espera) {
        Application().ProcessMessages();
        QThread::msleep(10);
    }
    return {};
}

void RegistrarClaseForm(const QString &NombreForm, TFormClass Clase)
{
    Clases().insert(NombreForm, std::move(Clase));
}

TFormClass ClaseFormRegistrada(const QString &NombreForm)
{
    return Clases().value(NombreForm);
}

QStringList FormsRegistrados()
{
    QStringList nombres = Clases().keys();
    nombres.sort();
    return nombres;
}

} // namespace qvn
