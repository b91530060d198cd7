/*
 * Ties the main program to the layers below it and to its sibling programs.
 * RegistrarGanchosPrograma fills the hooks through which tables, forms and searches call back, so
 * it must run before they are needed. The start-up functions then go through GanchosArranque() for
 * diagnostics, sibling programs and the assistant's warm-up, taking their settings from
 * ParametrosAplicacion and SesionAplicacion. Keys for sibling programs travel on standard input,
 * with "@0" in the arguments. The last function stores the hidden controls for chosen users.
 */
#include "ArranqueMenu.h"

#include "AyudaWeb.h"
#include "BarraPestanas.h"
#include "DialogosDocumentos.h"
#include "Pedimenu.h"
#include <genew/servicios/SeleccionOpciones.h>
#include <genew/servicios/ServiciosSoporte.h>

#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesSistema.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/GanchosBusqueda.h>
#include <genew/shell/Temas.h>
#include <platform/report/QuickRep.h>
#include <platform/ui/Application.h>
#include <platform/ui/Canvas.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Menus.h>

#include <QDir>
#include <QFileInfo>
#include <thread>

namespace qvn {

void RegistrarGanchosPrograma()
{
    RegistrarDialogosDocumentos();
    // The standard drawing takes the theme's colours.
    GanchoGetBetterColor = [](const QColor &Color) { return QColorDeTColor(GetBetterColor(TColorDeQColor(Color))); };
    // The inner hook is looked up at each call, not copied here, so one installed after this
    // registration still takes effect, and an empty one shows nothing.
    TModuloDatos::Ganchos().VisualizarDetalle = [](const QString &Titulo, const QString &Texto) {
        if (GanchosArranque().VisualizarDetalle)
            GanchosArranque().VisualizarDetalle(Titulo, Texto);
    };
    GanchosBusqueda().SeleccionOpciones = [](const QString &Parametros, const QStringList &Opciones) {
        return SeleccionOpciones(Parametros, Opciones);
    };
    GanchosBusqueda().MostrarVideoAyuda = [](const QString &Video) { AbrirVideoAyuda(Video); };
    THintAppEvent::Instalar();
    // Walks the components the form itself owns and hands over just the top-level items of its
    // main and popup menus. A null form ends the loop before its first step.
    GanchosFormularios().insert(QStringLiteral("AsignarDrawItem"), [](TForm *Form, TComponent *) {
        for (int i = 0; Form && i < Form->ComponentCount(); ++i) {
            if (auto *menu = dynamic_cast<TMainMenu *>(Form->Components(i)))
                for (int j = 0; j < menu->Count(); ++j)
                    AsignarDrawItem(menu->Items(j));
            else if (auto *popup = dynamic_cast<TPopupMenu *>(Form->Components(i)))
                for (int j = 0; j < popup->Count(); ++j)
                    AsignarDrawItem(popup->Items(j));
        }
    });
    GanchosFormularios().insert(QStringLiteral("CrearBarraPestanas"),
                                [](TForm *Form, TComponent *) { CrearBarraPestanas(Form); });
    // A lookup combo box lists every row of its table, not the first page.
    TQVNTable::UsosExternos().EnBusquedas = [](const TQVNTable &Tabla) {
        // The search covers the components of the table's own owner, so a combo box owned by
        // another form does not count, and a table without an owner gives false.
        TComponent *duenno = Tabla.Owner();
        for (int i = 0; duenno && i < duenno->ComponentCount(); ++i)
            if (auto *combo = dynamic_cast<TDBLookupComboBox *>(duenno->Components(i));
                combo && combo->ListSource() && combo->ListSource()->DataSet() == &Tabla)
                return true;
        return false;
    };
    // A table that a report (or a sub-detail of it) of its owner prints is read whole.
    TQVNTable::UsosExternos().EnInforme = [](const TQVNTable &Tabla) {
        TComponent *duenno = Tabla.Owner();
        for (int i = 0; duenno && i < duenno->ComponentCount(); ++i) {
            if (auto *informe = dynamic_cast<TQuickRep *>(duenno->Components(i));
                informe && informe->DataSet() == &Tabla)
                return true;
            if (auto *banda = dynamic_cast<TQRSubDetail *>(duenno->Components(i)); banda && banda->DataSet() == &Tabla)
                return true;
        }
        return false;
    };
}

bool DiagnosticoArranque(TModuloDatos &Modulo)
{
    // The application-wide switch is tested first, so the user's setting is not even read when it
    // is on. Any value other than exactly "SI" leaves the diagnostics out.
    if (ParametrosAplicacion.DesactivarDiagnostico ||
        Modulo.LeerConfiguracionUsuario(SesionAplicacion.CodigoUsuario, QStringLiteral("DiagnosticoBaseDatosActivado"),
                                        QStringLiteral("NO")) != u"SI")
        return false;
    if (GanchosArranque().DiagnosticoInstalacionOK)
        GanchosArranque().DiagnosticoInstalacionOK(QStringLiteral("MotorBaseDatos"));
    // True tells that the diagnostics were due, also when no hook was installed to run them.
    return true;
}

QStringList ArgumentosMensajeriaInterna(const QString &Parametros)
{
    // For user 7 with a key and the parameters "A B", the list is 7, @0, A, B; without a key the
    // second entry is "Indefinida".
    QStringList argumentos{SesionAplicacion.CodigoUsuario, SesionAplicacion.ClaveAccesoUsuario.isEmpty()
                                                               ? QStringLiteral("Indefinida")
                                                               : QStringLiteral("@0")};
    argumentos.append(SplitCommandLine(Parametros));
    return argumentos;
}

QByteArray EntradaClave(const QString &Clave)
{
    // The line break marks where the key ends: "abc" goes out as four bytes.
    return Clave.toUtf8() + '\n';
}

bool AccesoMensajeriaInterna(const QString &Parametros)
{
    if (!ParametrosAplicacion.MensajeriaInternaActivada)
        return false;
    // The empty-key test here mirrors the one in ArgumentosMensajeriaInterna. Both must agree, or
    // the program would be told "@0" with nothing on its input, or get a key it was not told of.
    const QString &clave = SesionAplicacion.ClaveAccesoUsuario;
    return GanchosArranque().IniciarPrograma(ParametrosAplicacion.DirectorioAplicacion + ProgramaMensajeriaInterna,
                                             ArgumentosMensajeriaInterna(Parametros),
                                             clave.isEmpty() ? QByteArray() : EntradaClave(clave)) ==
           StartResult::Started;
}

QString GetParametrosEntrada()
{
    // The leading blank lets the text follow a program name directly. The key is not in it, so
    // whoever starts the program must also supply EntradaClave.
    return u' ' + ArgumentosEntrada().join(u' ') + QStringLiteral(" P=@0");
}

bool EjecutarProgramaSuite(const QString &Programa, const QString &Titulo)
{
    const QString ruta = ParametrosAplicacion.DirectorioAplicacion + Programa;
    // Checked before starting so that a program that is not installed gets its own message,
    // distinct from the one for a failed start.
    if (!QFileInfo(ruta).isFile()) {
        MensajeInformacion(QStringLiteral("¡El programa ") + Titulo +
                           QStringLiteral(" no está disponible en esta versión!"));
        return false;
    }
    // This changes the folder of the whole process, and it stays changed after the return, even if
    // the start fails.
    QDir::setCurrent(ParametrosAplicacion.DirectorioAplicacion);
    // The arguments as a list: a blank in the settings file's path must not split it.
    const StartResult resultado = GanchosArranque().IniciarPrograma(
        ruta, ArgumentosEntrada() << QStringLiteral("P=@0"), EntradaClave(ParametrosAplicacion.ParametroClaveAcceso));
    if (resultado != StartResult::Started)
        MensajeAviso(QStringLiteral("¡No ha sido posible ejecutar el programa ") + Titulo + QStringLiteral("!"));
    return resultado == StartResult::Started;
}

std::optional<TCalentamientoAsistente> PrepararCalentamientoAsistente(const QString &CfgIAG,
                                                                      const QString &NivelAccesoIA)
{
    if (NivelAccesoIA == u"Ninguno")
        return std::nullopt;
    TCalentamientoAsistente c;
    // Stored encrypted; a key an older installation left in the clear reads as it is.
    c.ClaveAPI = DescifrarSecretoInstalacion(ValorParametro(QStringLiteral("ChatGPTAPIKey"), CfgIAG));
    c.Modelo = ValorParametro(QStringLiteral("LangModel"), CfgIAG);
    // A key made only of blanks counts as none, but a usable key is passed on untrimmed.
    if (c.ClaveAPI.trimmed().isEmpty())
        return std::nullopt;
    for (const QString &archivo : QStringLiteral("Database.txt;Forgkeys.txt;DBFuncs.txt").split(QLatin1Char(';')))
        c.Archivos.append(archivo.trimmed());
    return c;
}

bool IniciarCalentamientoAsistente(const QString &CfgIAG)
{
    // Covers the preparation and the creation of the thread, which throws when the system cannot
    // give one; the caller just gets false.
    try {
        const std::optional<TCalentamientoAsistente> c =
            PrepararCalentamientoAsistente(CfgIAG, ParametrosAplicacion.NivelAccesoIA);
        // A copy of the hook, so that the thread does not depend on the shared one, which may
        // change while it runs.
        const auto calentar = GanchosArranque().WarmUpCoreVectorStore;
        if (!c || !calentar)
            return false;
        // Everything is captured by value because the thread is detached and outlives this call's
        // locals. The inner catch is needed: an exception leaving a thread's function ends the
        // whole program, and the outer try cannot see it. True therefore means that the thread
        // started, not that the warm-up succeeded.
        std::thread([calentar, c = *c] {
            try {
                calentar(c.ClaveAPI, c.Modelo, c.Archivos);
            } catch (...) {
            }
        }).detach();
        return true;
    } catch (...) {
        return false;
    }
}

void AsignarControlesNoVisibles(TModuloDatos &Modulo)
{
    const QStringList &lista = ListaControlesNoVisibles;
    if (!ParametrosAplicacion.ModoAdministradorActivado || lista.isEmpty())
        return;
    QString ver;
    MensajeConfirmacion(QStringLiteral("¿Desea ver la Lista de Controles No Visibles?"), QStringLiteral("NO"), ver);
    if (ver == u"SI" && GanchosArranque().VisualizarDetalle)
        GanchosArranque().VisualizarDetalle(QStringLiteral("Controles No Visibles"),
                                            lista.join(QStringLiteral("\r\n")));
    // Asked whether or not the list was shown. If the text stays empty, the split gives one empty
    // code and nothing is stored.
    QString codigos;
    MensajePedirTexto(QStringLiteral("Introduzca los Códigos de Usuario (separados por coma) a los que desea asignar "
                                     "la lista de Controles No Visibles: "),
                      codigos);
    for (const QString &codigo : codigos.split(QLatin1Char(','))) {
        // With "A,,B" only A gets the list, as the loop stops at the gap.
        if (codigo.isEmpty())
            break;
        // What the user already has stays once, followed by what is new to him.
        QStringList entradas = Modulo.LeerConfiguracionUsuario(codigo, QStringLiteral("ControlesNoVisibles"), QString())
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Stored "X,Y," and a list of Y and Z give X, Y, Z: the order already stored is kept and Y
        // is not repeated.
        for (const QString &entrada : lista)
            if (!entradas.contains(entrada))
                entradas.append(entrada);
        // A comma follows each entry, the last one too; the read above skips the empty part this
        // leaves, so repeated runs do not pile up blanks.
        QString texto;
        for (const QString &entrada : std::as_const(entradas))
            texto += entrada + QLatin1Char(',');
        Modulo.GrabarConfiguracionUsuario(codigo, QStringLiteral("ControlesNoVisibles"), texto);
    }
}

} // namespace qvn
