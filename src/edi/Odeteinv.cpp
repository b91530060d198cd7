#include "Odeteinv.h"

#include "MDOdette.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/modulo/EleccionArchivo.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/servicios/ParametrosEDI.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/StdCtrls.h>

#include <QFile>

namespace qvn {

namespace {

const QString TituloODETEINV = QStringLiteral("Exportación de Mensajes EDI de Facturas");

} // namespace

const TMetaClass &TfODETEINV::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfODETEINV"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfODETEINV::FormCreate)
            .Method(QStringLiteral("EditCodigoClienteChange"), &TfODETEINV::EditCodigoClienteChange)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TfODETEINV::BuscarDatosDBEdit)
            .Method(QStringLiteral("DesdeFacturaExit"), &TfODETEINV::DesdeFacturaExit)
            .Method(QStringLiteral("rbEDIFACTClick"), &TfODETEINV::rbEDIFACTClick)
            .Method(QStringLiteral("pbExaminarClick"), &TfODETEINV::pbExaminarClick)
            .Method(QStringLiteral("pbGenerarClick"), &TfODETEINV::pbGenerarClick)
            .Method(QStringLiteral("pbEnviar_GaiaNetClick"), &TfODETEINV::pbEnviar_GaiaNetClick)
            .Method(QStringLiteral("pbSalirClick"), &TfODETEINV::pbSalirClick);
    return meta;
}

TfODETEINV::TfODETEINV(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fODETEINV"))
{
    SetCaption(TituloODETEINV);
    SetClientSize(560, 300);
    SetKeyPreview(true);
    SetFormStyle(TFormStyle::fsMDIChild);

    const auto etiqueta = [this](const char *Nombre, const char *Texto, TBounds Limites) {
        Add<TLabel>(this, QString::fromLatin1(Nombre), Limites,
                    [&](TLabel &l) { l.SetCaption(QString::fromUtf8(Texto)); });
    };
    const auto edit = [this](const char *Nombre, TBounds Limites, int Largo = 0) {
        return Add<TEdit>(this, QString::fromLatin1(Nombre), Limites, [&](TEdit &e) { e.SetMaxLength(Largo); });
    };
    etiqueta("LabelCliente", "Cliente", {8, 12, 60, 16});
    EditCodigoCliente = edit("EditCodigoCliente", {80, 8, 70, 21});
    EditNombreCliente = edit("EditNombreCliente", {156, 8, 250, 21});
    etiqueta("LabelCIF", "CIF", {414, 12, 30, 16});
    EditCIFCliente = edit("EditCIFCliente", {444, 8, 106, 21});
    for (TEdit *soloLectura : {EditNombreCliente, EditCIFCliente}) {
        soloLectura->SetReadOnly(true);
        soloLectura->setEnabled(false);
    }
    etiqueta("LabelDesdeFactura", "Desde Factura", {8, 42, 90, 16});
    DesdeFactura = edit("DesdeFactura", {100, 38, 90, 21}, 9);
    etiqueta("LabelHastaFactura", "Hasta", {200, 42, 40, 16});
    HastaFactura = edit("HastaFactura", {244, 38, 90, 21}, 9);
    etiqueta("LabelDesdeFechaFactura", "Desde F.Factura", {8, 72, 90, 16});
    DesdeFechaFactura = edit("DesdeFechaFactura", {100, 68, 90, 21}, 10);
    etiqueta("LabelHastaFechaFactura", "Hasta", {200, 72, 40, 16});
    HastaFechaFactura = edit("HastaFechaFactura", {244, 68, 90, 21}, 10);
    etiqueta("LabelTipoMensaje", "Tipo de Mensaje", {8, 102, 100, 16});
    const auto radio = [this](const char *Nombre, const char *Texto, TBounds Limites) {
        return Add<TRadioButton>(this, QString::fromLatin1(Nombre), Limites, [&](TRadioButton &r) {
            r.SetCaption(QString::fromUtf8(Texto));
            r.SetOnClick([this](TComponent *Sender) { rbEDIFACTClick(Sender); });
        });
    };
    rbODETTE = radio("rbODETTE", "INVOIC (ODETTE)", {110, 100, 130, 19});
    rbEDIFACT = radio("rbEDIFACT", "INVOIC (EDIFACT)", {244, 100, 140, 19});
    etiqueta("LabelConfiguracion", "Configuración del Traductor del Mensaje", {8, 132, 260, 16});
    EditCodigoConfiguracionMensaje =
        Add<TComboBox>(this, QStringLiteral("EditCodigoConfiguracionMensaje"), TBounds{270, 128, 280, 21},
                       [](TComboBox &c) { c.SetStyle(TComboBoxStyle::csDropDownList); });
    etiqueta("LabelNombreFichero", "Nombre del Fichero de Mensaje EDI de Facturas a  Generar", {8, 162, 400, 16});
    EditNombreFicheroMensajeEDI = edit("EditNombreFicheroMensajeEDI", {8, 180, 460, 21});

    const auto boton = [this](const char *Nombre, const char *Texto, const char *Ayuda, TBounds Limites,
                              void (TfODETEINV::*Click)(TComponent *)) {
        return Add<TButton>(this, QString::fromLatin1(Nombre), Limites, [&](TButton &b) {
            b.SetCaption(QString::fromUtf8(Texto));
            b.SetHint(QString::fromUtf8(Ayuda));
            b.SetOnClick([this, Click](TComponent *Sender) { (this->*Click)(Sender); });
        });
    };
    pbExaminar = boton("pbExaminar", "Examinar", "", {474, 178, 76, 25}, &TfODETEINV::pbExaminarClick);
    pbGenerar = boton("pbGenerar", "&Generar", "Generar el fichero del mensaje EDI de Facturas", {8, 220, 90, 25},
                      &TfODETEINV::pbGenerarClick);
    pbEnviar_GaiaNet = boton("pbEnviar_GaiaNet", "&Enviar", "Enviar el Mensaje por Gaia Net Exchange",
                             {104, 220, 90, 25}, &TfODETEINV::pbEnviar_GaiaNetClick);
    pbSalir = boton("pbSalir", "&Salir", "Salir sin listar", {200, 220, 90, 25}, &TfODETEINV::pbSalirClick);
    StatusBar1 = Add<TStatusBar>(this, QStringLiteral("StatusBar1"), TAlign::alBottom,
                                 [](TStatusBar &s) { s.SetSimplePanel(true); });

    EditCodigoCliente->SetOnChange([this](TComponent *Sender) { EditCodigoClienteChange(Sender); });
    EditCodigoCliente->SetOnDblClick([this](TComponent *Sender) { BuscarDatosDBEdit(Sender); });
    DesdeFactura->SetOnExit([this](TComponent *Sender) { DesdeFacturaExit(Sender); });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
}

void TfODETEINV::FormCreate(TComponent *)
{
    rbEDIFACT->SetChecked(true);
    rbEDIFACTClick(this);
    const int anio = Clock::Today().year();
    DesdeFactura->SetText(QStringLiteral("0"));
    HastaFactura->SetText(QStringLiteral("999999999"));
    DesdeFechaFactura->SetText(QStringLiteral("1/1/%1").arg(anio));
    HastaFechaFactura->SetText(QStringLiteral("31/12/%1").arg(anio));
    // The invoice history's invoice, taken once.
    if (ClienteEDIFactura != 0) {
        DesdeFactura->SetText(QString::number(NumeroFacturaEDIDesde));
        HastaFactura->SetText(QString::number(NumeroFacturaEDIHasta));
        EditCodigoCliente->SetText(QString::number(ClienteEDIFactura));
        DesdeFechaFactura->SetText(DateToStr(TDateTime::FromQDateTime(FechaFacturaEDIDesde.startOfDay())));
        HastaFechaFactura->SetText(DateToStr(TDateTime::FromQDateTime(FechaFacturaEDIHasta.startOfDay())));
        ClienteEDIFactura = 0;
    }
    pbEnviar_GaiaNet->setEnabled(true);
}

void TfODETEINV::FormClose(TComponent *, TCloseAction &Action)
{
    Action = TCloseAction::caFree;
}

void TfODETEINV::MostrarEstado(const QString &Texto)
{
    MensajeStatusBar(StatusBar1, Texto);
}

QString TfODETEINV::CodigoConfiguracion() const
{
    return codigosConfiguracion_.value(EditCodigoConfiguracionMensaje->ItemIndex());
}

void TfODETEINV::rbEDIFACTClick(TComponent *)
{
    // Both kinds list the invoice configurations.
    QStringList descripciones;
    codigosConfiguracion_.clear();
    for (const QVariantMap &fila : bd::Filas(
             QStringLiteral("SELECT Codigo, Descripcion FROM CFGEDI WHERE TipoMensaje = 'INVOIC' ORDER BY Codigo"), {},
             bd::SiHayTabla())) {
        codigosConfiguracion_ << fila.value(QStringLiteral("Codigo")).toString();
        descripciones << fila.value(QStringLiteral("Descripcion")).toString();
    }
    EditCodigoConfiguracionMensaje->SetItems(descripciones);
    EditCodigoConfiguracionMensaje->SetItemIndex(descripciones.isEmpty() ? -1 : 0);
}

void TfODETEINV::EditCodigoClienteChange(TComponent *)
{
    bool entero = false;
    const int codigo = EditCodigoCliente->Text().trimmed().toInt(&entero);
    if (!entero)
        return;
    const QVariantMap cliente =
        bd::Fila(QStringLiteral("SELECT Nombre, CIF FROM CLIENTE WHERE Codigo = ?"), {codigo}, bd::SiHayTabla());
    if (cliente.isEmpty())
        return;
    const QString cif = cliente.value(QStringLiteral("CIF")).toString();
    EditNombreCliente->SetText(cliente.value(QStringLiteral("Nombre")).toString());
    EditCIFCliente->SetText(cif);
    if (MDOdette) {
        const QString norma = MDOdette->GetNormaEDIConfigClienteFacturas(codigo);
        if (norma == QLatin1String("ODETTE"))
            rbODETTE->SetChecked(true);
        else if (norma == QLatin1String("EDIFACT"))
            rbEDIFACT->SetChecked(true);
        const QString configuracion = MDOdette->GetCodigoConfiguracionEDI(QString(), QStringLiteral("Facturas"), norma,
                                                                          QString::number(codigo), QString());
        EditCodigoConfiguracionMensaje->SetItemIndex(
            configuracion.isEmpty() ? -1 : int(codigosConfiguracion_.indexOf(configuracion)));
    }
    ProponerNombreFichero(cif);
}

void TfODETEINV::ProponerNombreFichero(const QString &CIF)
{
    EditNombreFicheroMensajeEDI->SetText(TMDOdette::NombreFicheroEDIPropuesto(
        QStringLiteral("UbicacionINVOIC"), QStringLiteral("INVOIC"), DesdeFactura->Text(), CIF, TimeToStr(Now())));
}

void TfODETEINV::DesdeFacturaExit(TComponent *)
{
    if (DesdeFactura->Text() != QLatin1String("0"))
        HastaFactura->SetText(DesdeFactura->Text());
    ProponerNombreFichero({});
}

void TfODETEINV::BuscarDatosDBEdit(TComponent *)
{
    const QVariant codigo = BuscarDato(QStringLiteral("CLIENTE"), 0, {});
    if (codigo.isValid() && !codigo.toString().isEmpty())
        EditCodigoCliente->SetText(codigo.toString());
}

void TfODETEINV::pbExaminarClick(TComponent *)
{
    const QString archivo = ElegirArchivo(
        ModuloDatos->OpenDialog1, QStringLiteral("Exportar a un Archivo EDI"),
        QStringLiteral("Archivos EDI (*.SND)|*.SND|Archivos de Datos (*.TXT)|*.TXT|Todos los Archivos (*.*)|*.*"),
        EditNombreFicheroMensajeEDI->Text());
    if (!archivo.isEmpty())
        EditNombreFicheroMensajeEDI->SetText(archivo);
}

void TfODETEINV::pbGenerarClick(TComponent *)
{
    if (!EsFechaValida(DesdeFechaFactura->Text(), QStringLiteral("Desde Fecha Factura")) ||
        !EsFechaValida(HastaFechaFactura->Text(), QStringLiteral("Hasta Fecha Factura")))
        return;
    // The typed numbers are numbers, bound as such.
    int cliente = 0, desde = 0, hasta = 0;
    for (const auto &[edit, valor, nombre] :
         {std::tuple{EditCodigoCliente, &cliente, "Cliente"}, std::tuple{DesdeFactura, &desde, "Desde Factura"},
          std::tuple{HastaFactura, &hasta, "Hasta Factura"}})
        if (!TryStrToInt(edit->Text().trimmed(), *valor)) {
            MensajeAviso(
                QStringLiteral("¡El número de %1 es incorrecto! Repita por favor.").arg(QLatin1String(nombre)));
            return;
        }
    if (!MDOdette)
        return;
    MostrarEstado(QStringLiteral("Inicio de Proceso de Generación"));
    const QList<QVariantMap> facturas =
        bd::Filas(QStringLiteral("SELECT NumeroFactura FROM FACTURA WHERE CodigoCliente = ? AND NumeroFactura >= ? "
                                 "AND NumeroFactura <= ? AND Fecha >= ? AND Fecha <= ? ORDER BY Fecha, NumeroFactura"),
                  {cliente, desde, hasta, StrToDate(DesdeFechaFactura->Text()).ToQDateTime(),
                   StrToDate(HastaFechaFactura->Text()).ToQDateTime()});
    if (facturas.isEmpty()) {
        MensajeInformacion(QStringLiteral("No existen facturas para exportar"));
        return;
    }
    int generadas = 0, sinGenerar = 0;
    for (const QVariantMap &factura : facturas) {
        const int numero = factura.value(QStringLiteral("NumeroFactura")).toInt();
        MostrarEstado(QStringLiteral("Procesando Factura %1").arg(numero));
        if (MDOdette->FicheroEDIPreviamenteGenerado(QStringLiteral("INVOIC"), numero)) {
            ++sinGenerar;
            continue;
        }
        const QString error = MDOdette->GenerarFacturaEDI(
            numero,
            TMDOdette::FicheroEDIDocumento(EditNombreFicheroMensajeEDI->Text(), QStringLiteral("INVOIC"),
                                           DesdeFactura->Text(), numero),
            CodigoConfiguracion(), QStringLiteral("INVOIC"), true, TMotorEDI::FormularioFacturas);
        if (error.isEmpty()) {
            ++generadas;
            continue;
        }
        ++sinGenerar;
        MensajeAviso(QStringLiteral("Factura %1: %2").arg(numero).arg(error));
    }
    MostrarEstado(
        QStringLiteral("Proceso Generación Terminado: %1 generadas, %2 no generadas").arg(generadas).arg(sinGenerar));
}

QString TfODETEINV::DestinatarioGaiaNet() const
{
    return TMDOdette::DestinatarioGaiaNet(EditCodigoCliente->Text().trimmed(), EditCIFCliente->Text());
}

void TfODETEINV::pbEnviar_GaiaNetClick(TComponent *)
{
    MostrarEstado(QStringLiteral("Inicio de Proceso de Envío"));
    const QString archivo = EditNombreFicheroMensajeEDI->Text();
    if (QFile::exists(archivo))
        TMDOdette::EnviarArchivoGaiaNet(archivo, TMDOdette::GetManifestGaiaNet(QStringLiteral("EDI_EDIVERSA"), archivo,
                                                                               DestinatarioGaiaNet(), {}, {}, {}, {}));
    MostrarEstado(QStringLiteral("Proceso de Envío Terminado"));
}

void TfODETEINV::pbSalirClick(TComponent *)
{
    Close();
}

} // namespace qvn
