/*
 * Builds the common controls of an EDI export window and runs its generation and sending. A
 * derived window calls ControlesRango and ControlesFinales to create the edits, list and buttons,
 * and only then can ranges, file names, configurations or status texts be set. The typed range is
 * checked by RangoTecleado, and GenerarDocumentos then calls the window's own writer once per
 * admitted document. The file name edit links the steps: proposing and browsing fill it,
 * generation derives each document's file from it, and sending reads it.
 */
#include "FormExportacionEDI.h"

#include "MDOdette.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/EleccionArchivo.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/StdCtrls.h>

#include <QFile>

namespace qvn {

// Binds the handlers to their text names on top of TForm's own; the static is built on the first
// call and shared by every later one. A renamed handler needs its text changed here too.
const TMetaClass &TFormExportacionEDI::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TFormExportacionEDI"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TFormExportacionEDI::BuscarDatosDBEdit)
            .Method(QStringLiteral("pbExaminarClick"), &TFormExportacionEDI::pbExaminarClick)
            .Method(QStringLiteral("pbEnviar_GaiaNetClick"), &TFormExportacionEDI::pbEnviar_GaiaNetClick)
            .Method(QStringLiteral("pbSalirClick"), &TFormExportacionEDI::pbSalirClick);
    return meta;
}

// Only the customer row exists after this constructor: the range, list, file and status pointers
// stay null until the derived window creates those controls. NormaMensaje also starts empty and
// has to be set before a file name is proposed or documents are generated.
TFormExportacionEDI::TFormExportacionEDI(TComponent *AOwner, const QString &Nombre, const QString &Titulo,
                                         const QString &ColumnaCarpeta)
    : TForm(AOwner, Nombre), columnaCarpeta_(ColumnaCarpeta)
{
    SetCaption(Titulo);
    SetKeyPreview(true);
    SetFormStyle(TFormStyle::fsMDIChild);
    Add<TLabel>(this, QStringLiteral("LabelCliente"), TBounds{8, 12, 60, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Cliente")); });
    EditCodigoCliente = Add<TEdit>(this, QStringLiteral("EditCodigoCliente"), TBounds{80, 8, 70, 21});
    EditNombreCliente = Add<TEdit>(this, QStringLiteral("EditNombreCliente"), TBounds{156, 8, 250, 21});
    Add<TLabel>(this, QStringLiteral("LabelCIF"), TBounds{414, 12, 30, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("CIF")); });
    EditCIFCliente = Add<TEdit>(this, QStringLiteral("EditCIFCliente"), TBounds{444, 8, 106, 21});
    // These two only display what MostrarCliente finds for the code, so the user can neither type
    // in them nor focus them.
    for (TEdit *soloLectura : {EditNombreCliente, EditCIFCliente}) {
        soloLectura->SetReadOnly(true);
        soloLectura->setEnabled(false);
    }
    EditCodigoCliente->SetOnDblClick([this](TComponent *Sender) { BuscarDatosDBEdit(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
}

// Nombres must come in the order from number, to number, from date, to date, because the edits are
// assigned to the members by position.
void TFormExportacionEDI::ControlesRango(const std::array<const char *, 4> &Nombres, const char *EtiquetaDesde,
                                         const char *EtiquetaDesdeFecha)
{
    const char *const etiquetas[] = {EtiquetaDesde, "Hasta", EtiquetaDesdeFecha, "Hasta"};
    std::array<TEdit *, 4> edits{};
    for (int i = 0; i < 4; ++i) {
        // Even indexes go in the left column and the first two in the upper row: index 2, the from
        // date, lands at x 8, y 68. Numbers take 9 characters, enough for 999999999, and dates 10,
        // enough for 31/12/2024.
        const int x = i % 2 == 0 ? 8 : 220, y = i < 2 ? 38 : 68;
        Add<TLabel>(this, QStringLiteral("Label") + QString::fromLatin1(Nombres[i]),
                    TBounds{x, y + 4, i % 2 == 0 ? 110 : 40, 16},
                    [&](TLabel &l) { l.SetCaption(QString::fromUtf8(etiquetas[i])); });
        edits[i] = Add<TEdit>(this, QString::fromLatin1(Nombres[i]), TBounds{i % 2 == 0 ? 120 : 264, y, 90, 21},
                              [&](TEdit &e) { e.SetMaxLength(i < 2 ? 9 : 10); });
    }
    Desde = edits[0];
    Hasta = edits[1];
    DesdeFecha = edits[2];
    HastaFecha = edits[3];
    Desde->SetOnExit([this](TComponent *) { DesdeExit(); });
}

// The defaults are written first and stay when Cliente is 0. Otherwise both numbers, both dates
// and the customer code are replaced by the opener's, so a single document arrives with equal
// ends.
void TFormExportacionEDI::ValoresRango(int Cliente, int DesdeNumero, int HastaNumero, QDate Primera, QDate Ultima)
{
    const int anio = Clock::Today().year();
    Desde->SetText(QStringLiteral("0"));
    Hasta->SetText(QStringLiteral("999999999"));
    DesdeFecha->SetText(QStringLiteral("1/1/%1").arg(anio));
    HastaFecha->SetText(QStringLiteral("31/12/%1").arg(anio));
    if (Cliente == 0)
        return;
    Desde->SetText(QString::number(DesdeNumero));
    Hasta->SetText(QString::number(HastaNumero));
    EditCodigoCliente->SetText(QString::number(Cliente));
    DesdeFecha->SetText(DateToStr(TDateTime::FromQDateTime(Primera.startOfDay())));
    HastaFecha->SetText(DateToStr(TDateTime::FromQDateTime(Ultima.startOfDay())));
}

void TFormExportacionEDI::DesdeExit()
{
    // "0" stands for the open start of the range and leaves Hasta alone. Any other text is copied,
    // so typing 120 selects just document 120; a wider range needs Hasta typed afterwards, since
    // leaving Desde again overwrites it.
    if (Desde->Text() != QLatin1String("0"))
        Hasta->SetText(Desde->Text());
    // HoraNombre is virtual, so a window that names its files by another time only overrides that
    // method and this call follows it.
    ProponerNombreFichero(Desde->Text(), {}, HoraNombre());
}

QString TFormExportacionEDI::HoraNombre() const
{
    return TimeToStr(Now());
}

bool TFormExportacionEDI::RangoTecleado(const QString &NombreDesdeFecha, const QString &NombreHastaFecha,
                                        const QString &NombreDesde, const QString &NombreHasta, int &Cliente,
                                        int &DesdeNumero, int &HastaNumero)
{
    // The && chain stops at the first failure, so the user gets one warning at a time. The output
    // numbers are complete only when the result is true; after a false some may not have been set.
    return EsFechaValida(DesdeFecha->Text(), NombreDesdeFecha) && EsFechaValida(HastaFecha->Text(), NombreHastaFecha) &&
           EnteroTecleado(EditCodigoCliente, QStringLiteral("Cliente"), Cliente) &&
           EnteroTecleado(Desde, NombreDesde, DesdeNumero) && EnteroTecleado(Hasta, NombreHasta, HastaNumero);
}

// All positions hang from Y: with Y at 100 the list is at 100, the file edit at 152, the buttons
// at 192, and the client height becomes 250.
void TFormExportacionEDI::ControlesFinales(int Y, const QString &AyudaGenerar, const std::function<void()> &Generar)
{
    Add<TLabel>(this, QStringLiteral("LabelConfiguracion"), TBounds{8, Y + 4, 260, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Configuración del Traductor del Mensaje")); });
    EditCodigoConfiguracionMensaje =
        Add<TComboBox>(this, QStringLiteral("EditCodigoConfiguracionMensaje"), TBounds{270, Y, 280, 21},
                       [](TComboBox &c) { c.SetStyle(TComboBoxStyle::csDropDownList); });
    Add<TLabel>(this, QStringLiteral("LabelNombreFichero"), TBounds{8, Y + 34, 400, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Nombre del Fichero de Mensaje EDI a Generar")); });
    EditNombreFicheroMensajeEDI =
        Add<TEdit>(this, QStringLiteral("EditNombreFicheroMensajeEDI"), TBounds{8, Y + 52, 460, 21});
    const auto boton = [this](const char *Nombre, const char *Texto, const QString &Ayuda, TBounds Limites,
                              std::function<void()> Click) {
        return Add<TButton>(this, QString::fromLatin1(Nombre), Limites, [&](TButton &b) {
            b.SetCaption(QString::fromUtf8(Texto));
            b.SetHint(Ayuda);
            // Click is captured by copy because the handler outlives this call and its parameters.
            b.SetOnClick([Click](TComponent *) { Click(); });
        });
    };
    pbExaminar = boton("pbExaminar", "Examinar", {}, {474, Y + 50, 76, 25}, [this] { pbExaminarClick(this); });
    pbGenerar = boton("pbGenerar", "&Generar", AyudaGenerar, {8, Y + 92, 90, 25}, Generar);
    pbEnviar_GaiaNet = boton("pbEnviar_GaiaNet", "&Enviar", QStringLiteral("Enviar el Mensaje por Gaia Net Exchange"),
                             {104, Y + 92, 90, 25}, [this] { pbEnviar_GaiaNetClick(this); });
    pbSalir =
        boton("pbSalir", "&Salir", QStringLiteral("Salir"), {200, Y + 92, 90, 25}, [this] { pbSalirClick(this); });
    // Docked at the bottom and used as a single text panel, which MostrarEstado writes.
    StatusBar1 = Add<TStatusBar>(this, QStringLiteral("StatusBar1"), TAlign::alBottom,
                                 [](TStatusBar &s) { s.SetSimplePanel(true); });
    SetClientSize(560, Y + 150);
}

void TFormExportacionEDI::FormClose(TComponent *, TCloseAction &Action)
{
    // Closing frees the window, so whoever opened it must not use its pointer afterwards.
    Action = TCloseAction::caFree;
}

void TFormExportacionEDI::MostrarEstado(const QString &Texto)
{
    MensajeStatusBar(StatusBar1, Texto);
}

void TFormExportacionEDI::ListarConfiguraciones(const QStringList &Tipos)
{
    QStringList descripciones;
    // codigosConfiguracion_ runs parallel to the list: the code at position i belongs to the
    // description at position i. Both are rebuilt together here, grouped in the order of Tipos and
    // by code within each type; changing one without the other would make CodigoConfiguracion
    // answer the wrong code.
    codigosConfiguracion_.clear();
    for (const QString &tipo : Tipos)
        for (const QVariantMap &fila :
             bd::Filas(QStringLiteral("SELECT Codigo, Descripcion FROM CFGEDI WHERE TipoMensaje = ? ORDER BY Codigo"),
                       {tipo}, bd::SiHayTabla())) {
            codigosConfiguracion_ << fila.value(QStringLiteral("Codigo")).toString();
            descripciones << fila.value(QStringLiteral("Descripcion")).toString();
        }
    EditCodigoConfiguracionMensaje->SetItems(descripciones);
    EditCodigoConfiguracionMensaje->SetItemIndex(descripciones.isEmpty() ? -1 : 0);
}

void TFormExportacionEDI::SeleccionarConfiguracion(const QString &Codigo)
{
    // The customer's own configuration, listed even when of another message type.
    if (!Codigo.isEmpty() && !codigosConfiguracion_.contains(Codigo)) {
        // Code and description are both appended at the end, which keeps the positions matched.
        // The contains test above prevents a second entry when the same customer is selected
        // again.
        codigosConfiguracion_ << Codigo;
        EditCodigoConfiguracionMensaje->addItem(
            bd::Valor(QStringLiteral("SELECT Descripcion FROM CFGEDI WHERE Codigo = ?"), {Codigo}, bd::SiHayTabla())
                .toString());
    }
    // An empty code clears the choice. Any other is in codigosConfiguracion_ by now, so indexOf
    // finds it: a code just added to three listed ones gets index 3.
    EditCodigoConfiguracionMensaje->SetItemIndex(Codigo.isEmpty() ? -1 : int(codigosConfiguracion_.indexOf(Codigo)));
}

QString TFormExportacionEDI::CodigoConfiguracion() const
{
    // With nothing chosen the index is -1, and value() answers an empty string for a position
    // outside the list, where operator[] would not be allowed.
    return codigosConfiguracion_.value(EditCodigoConfiguracionMensaje->ItemIndex());
}

int TFormExportacionEDI::MostrarCliente()
{
    bool entero = false;
    const int codigo = EditCodigoCliente->Text().trimmed().toInt(&entero);
    // On 0, here or for an unknown code, the name and CIF edits keep their previous contents, so a
    // caller has to stop instead of reading them.
    if (!entero)
        return 0;
    const QVariantMap cliente =
        bd::Fila(QStringLiteral("SELECT Nombre, CIF FROM CLIENTE WHERE Codigo = ?"), {codigo}, bd::SiHayTabla());
    if (cliente.isEmpty())
        return 0;
    EditNombreCliente->SetText(cliente.value(QStringLiteral("Nombre")).toString());
    EditCIFCliente->SetText(cliente.value(QStringLiteral("CIF")).toString());
    return codigo;
}

// Replaces whatever the edit holds, including a name typed or picked by the user, so call it only
// when the proposal should start afresh.
void TFormExportacionEDI::ProponerNombreFichero(const QString &Desde, const QString &CIF, const QString &Hora)
{
    EditNombreFicheroMensajeEDI->SetText(
        TMDOdette::NombreFicheroEDIPropuesto(columnaCarpeta_, NormaMensaje, Desde, CIF, Hora));
}

bool TFormExportacionEDI::EnteroTecleado(const TEdit *Edit, const QString &Nombre, int &Valor)
{
    // Valor may be used only after a true result; Nombre is the field name shown in the warning.
    if (TryStrToInt(Edit->Text().trimmed(), Valor))
        return true;
    MensajeAviso(QStringLiteral("¡El número de %1 es incorrecto! Repita por favor.").arg(Nombre));
    return false;
}

// Generar returns an error text, empty on success, and that alone decides how a document is
// counted. With five numbers, one not admitted and one failing, the final status reads 3 generated
// and 2 not.
void TFormExportacionEDI::GenerarDocumentos(const QList<int> &Numeros, const QString &Texto, const QString &Desde,
                                            const std::function<QString(int, const QString &)> &Generar,
                                            const std::function<bool(int)> &Admitido)
{
    int generados = 0, sinGenerar = 0;
    for (const int numero : Numeros) {
        MostrarEstado(QStringLiteral("Procesando %1 %2").arg(Texto).arg(numero));
        // The order matters: Admitido is optional and tested before it is called, and MDOdette
        // must be non-null before it is asked about earlier files. Documents skipped here count as
        // not generated but raise no warning.
        if ((Admitido && !Admitido(numero)) || !MDOdette ||
            MDOdette->FicheroEDIPreviamenteGenerado(NormaMensaje, numero)) {
            ++sinGenerar;
            continue;
        }
        // The name is derived from the edit again for each number, with Desde telling which number
        // in it to replace, so Desde must be the one the name was proposed with.
        const QString error = Generar(
            numero, TMDOdette::FicheroEDIDocumento(EditNombreFicheroMensajeEDI->Text(), NormaMensaje, Desde, numero));
        if (error.isEmpty()) {
            ++generados;
            continue;
        }
        // A failed document is reported by its number and the loop goes on, so one error doesn't
        // hold back the rest.
        ++sinGenerar;
        MensajeAviso(QStringLiteral("%1 %2: %3").arg(Texto).arg(numero).arg(error));
    }
    MostrarEstado(
        QStringLiteral("Proceso Generación Terminado: %1 generados, %2 no generados").arg(generados).arg(sinGenerar));
}

// Works from the texts on screen without looking the customer up, so MostrarCliente has to have
// filled the CIF for the current code.
QString TFormExportacionEDI::DestinatarioGaiaNet() const
{
    return TMDOdette::DestinatarioGaiaNet(EditCodigoCliente->Text().trimmed(), EditCIFCliente->Text());
}

// F2 calls this from whichever control has the focus: only the customer's is
// searched. The search goes through the registered one, as the data modules'
// do; it answers the chosen row's key values, the code first.
void TFormExportacionEDI::BuscarDatosDBEdit(TComponent *Sender)
{
    // Null when no search is registered, in which case F2 and the double click do nothing.
    IBusquedaDatos *busqueda = BusquedaDatos();
    if (Sender != EditCodigoCliente || !busqueda)
        return;
    // An empty answer leaves the typed code as it was. A chosen code only fills the edit; name and
    // CIF wait for MostrarCliente.
    const QString codigo = VariantATexto(busqueda->BuscarDato(QStringLiteral("CLIENTE"), 0, {}));
    if (!codigo.isEmpty())
        EditCodigoCliente->SetText(codigo);
}

void TFormExportacionEDI::pbExaminarClick(TComponent *)
{
    // The dialog gets the current name to start from, and an empty answer keeps it.
    const QString archivo = ElegirArchivo(
        ModuloDatos->OpenDialog1, QStringLiteral("Exportar a un Archivo EDI"),
        QStringLiteral("Archivos EDI (*.SND)|*.SND|Archivos de Datos (*.TXT)|*.TXT|Todos los Archivos (*.*)|*.*"),
        EditNombreFicheroMensajeEDI->Text());
    if (!archivo.isEmpty())
        EditNombreFicheroMensajeEDI->SetText(archivo);
}

void TFormExportacionEDI::pbEnviar_GaiaNetClick(TComponent *)
{
    MostrarEstado(QStringLiteral("Inicio de Proceso de Envío"));
    const QString archivo = EditNombreFicheroMensajeEDI->Text();
    // Only a file already on disk is handed over, and only the one named in the edit, so each
    // further document's file has to be put there and sent with its own click.
    if (QFile::exists(archivo))
        TMDOdette::EnviarArchivoGaiaNet(archivo, TMDOdette::GetManifestGaiaNet(QStringLiteral("EDI_EDIVERSA"), archivo,
                                                                               DestinatarioGaiaNet(), {}, {}, {}, {}));
    MostrarEstado(QStringLiteral("Proceso de Envío Terminado"));
}

void TFormExportacionEDI::pbSalirClick(TComponent *)
{
    // Close leads to FormClose, which frees the form, so nothing may touch members after it.
    Close();
}

} // namespace qvn
