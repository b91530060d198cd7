#include "Factleen.h"

#include "EtiquetasEnvio.h"

#include <genew/core/AperturaTablas.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>

#include <QApplication>

namespace qvn {

int AlbaranDesdeEtiquetasEnvio = 0;
int AlbaranHastaEtiquetasEnvio = 0;

const TMetaClass &TfFACTLEEN::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfFACTLEEN"), &TFormListadoDocumento::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfFACTLEEN::FormCreate)
            .Method(QStringLiteral("PorBultosAlbaranClick"), &TfFACTLEEN::PorBultosAlbaranClick)
            .Method(QStringLiteral("pbListarClick"), &TfFACTLEEN::pbListarClick)
            .Method(QStringLiteral("Listado"), &TfFACTLEEN::Listado)
            .Property(
                QStringLiteral("ImpresoraIncondicional"),
                [](const TComponent &Form) {
                    return QVariant(static_cast<const TfFACTLEEN &>(Form).ImpresoraIncondicional);
                },
                [](TComponent &Form, const QVariant &Valor) {
                    static_cast<TfFACTLEEN &>(Form).ImpresoraIncondicional = Valor.toString();
                });
    return meta;
}

TfFACTLEEN::TfFACTLEEN(TComponent *AOwner) : TFormListadoDocumento(AOwner, QStringLiteral("fFACTLEEN"))
{
    SetCaption(QStringLiteral("Listado de Etiquetas de Envío"));
    SetClientSize(440, 330);

    pbListar = CrearPanelControl(QStringLiteral("pbListar"), QStringLiteral("&Listar"), 260,
                                 [this](TComponent *Sender) { pbListarClick(Sender); });
    auto *panel = Add<TPanel>(this, QStringLiteral("PanelParametros"), TAlign::alClient);
    const int y = CrearRangos(panel, 270,
                              {
                                  {"Albaran", "Albarán", &DesdeAlbaran, &HastaAlbaran, 9},
                                  {"Cliente", "Cliente", &DesdeCliente, &HastaCliente, 9},
                                  {"Fecha", "Fecha", &DesdeFecha, &HastaFecha, 10},
                              });
    for (auto [desde, hasta] : {std::pair{DesdeAlbaran, HastaAlbaran}, std::pair{DesdeCliente, HastaCliente}}) {
        desde->SetText(QStringLiteral("0"));
        hasta->SetText(QStringLiteral("999999999"));
    }
    auto *grupo = Add<TGroupBox>(panel, QStringLiteral("GroupBoxCantidadEtiquetas"), TBounds{8, y + 4, 260, 120},
                                 [](TGroupBox &g) { g.SetCaption(QStringLiteral("Cantidad de Etiquetas")); });
    const auto opcion = [&](const char *Nombre, const char *Titulo, int Fila) {
        return Add<TRadioButton>(grupo, QString::fromLatin1(Nombre), TBounds{10, 22 + Fila * 23, 160, 19},
                                 [&](TRadioButton &r) {
                                     r.SetCaption(QString::fromUtf8(Titulo));
                                     r.SetOnClick([this](TComponent *Sender) { PorBultosAlbaranClick(Sender); });
                                 });
    };
    PorBultosAlbaran = opcion("PorBultosAlbaran", "Por Bultos Albarán", 0);
    PorBultosLinea = opcion("PorBultosLinea", "Por Bultos Línea", 1);
    PorCantidad = opcion("PorCantidad", "Por Cantidad", 2);
    PorCantidadFija = opcion("PorCantidadFija", "Por Cantidad Fija", 3);
    PorBultosAlbaran->SetChecked(true);
    CantidadEtiquetas = Add<TEdit>(grupo, QStringLiteral("CantidadEtiquetas"), TBounds{176, 90, 70, 21}, [](TEdit &e) {
        e.SetText(QStringLiteral("1"));
        e.setAlignment(Qt::AlignRight);
        e.SetEnabled(false);
    });
    VisualizacionPrevia =
        Add<TCheckBox>(panel, QStringLiteral("VisualizacionPrevia"), TBounds{8, y + 132, 200, 17}, [](TCheckBox &c) {
            c.SetCaption(QStringLiteral("Visualización Previa"));
            c.SetChecked(true);
        });

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfFACTLEEN::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos({}, {QStringLiteral("Envio")}, {});
    const QString anio = QString::number(Clock::Today().year() % 100);
    DesdeFecha->SetText(QStringLiteral("1/1/") + anio);
    HastaFecha->SetText(QStringLiteral("31/12/") + anio);
    if (AlbaranDesdeEtiquetasEnvio != 0 || AlbaranHastaEtiquetasEnvio != 0) {
        DesdeAlbaran->SetText(QString::number(AlbaranDesdeEtiquetasEnvio));
        HastaAlbaran->SetText(QString::number(AlbaranHastaEtiquetasEnvio));
        AlbaranDesdeEtiquetasEnvio = AlbaranHastaEtiquetasEnvio = 0;
    }
    if (ImpresionDirectaListado) {
        VisualizacionPrevia->SetChecked(false);
        pbListarClick(this);
        Close();
    }
}

void TfFACTLEEN::PorBultosAlbaranClick(TComponent *)
{
    CantidadEtiquetas->SetEnabled(PorCantidadFija->Checked());
}

bool TfFACTLEEN::ParametrosCorrectos()
{
    bool correcto = true;
    if (FormatoElegido().isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe definir el Formato del Impreso"));
        correcto = false;
    }
    const std::pair<TEdit *, const char *> enteros[] = {{DesdeAlbaran, "Desde Albaran"},
                                                        {HastaAlbaran, "Hasta Albaran"},
                                                        {DesdeCliente, "Desde Cliente"},
                                                        {HastaCliente, "Hasta Cliente"},
                                                        {CantidadEtiquetas, "Cantidad de Etiquetas"}};
    for (const auto &[edit, titulo] : enteros)
        if (!EsEnteroValido(edit->Text(), QString::fromUtf8(titulo)))
            return false;
    return EsFechaValida(DesdeFecha->Text(), QStringLiteral("Desde Fecha")) &&
           EsFechaValida(HastaFecha->Text(), QStringLiteral("Hasta Fecha")) && correcto;
}

void TfFACTLEEN::pbListarClick(TComponent *)
{
    if (Listando() || !ParametrosCorrectos())
        return;
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    Listado();
}

void TfFACTLEEN::Listado()
{
    VisualizacionPreviaImpreso = VisualizacionPrevia->Checked();
    qvn::FormatoImpreso = FormatoElegido();
    ImpresionDirectaImpreso = ImpresionDirectaListado;
    auto motor = std::make_unique<TfGENELIMP>(nullptr);
    if (!CreacionTablaOK(*motor->Temporal, EstructuraEtiquetasEnvio(), SesionAplicacion.CodigoUsuario))
        return;
    motor->ImpresoraIncondicional = ImpresoraIncondicional;
    const TModoEtiquetasEnvio modo = PorBultosLinea->Checked()    ? TModoEtiquetasEnvio::PorBultosLinea
                                     : PorCantidad->Checked()     ? TModoEtiquetasEnvio::PorCantidad
                                     : PorCantidadFija->Checked() ? TModoEtiquetasEnvio::PorCantidadFija
                                                                  : TModoEtiquetasEnvio::PorBultosAlbaran;
    const TRangosEtiquetasEnvio rangos{DesdeAlbaran->Text(), HastaAlbaran->Text(), DesdeCliente->Text(),
                                       HastaCliente->Text(), DesdeFecha->Text(),   HastaFecha->Text()};
    Imprimir(*motor, [&] {
        GenerarEtiquetasEnvio(*motor->Temporal, rangos, modo, CantidadEtiquetas->Text(), FormatoElegido(), [] {
            QApplication::processEvents();
            return ListadoCancelado;
        });
    });
}

void TfFACTLEEN::AlCerrar()
{
    ImpresionDirectaListado = false;
}

} // namespace qvn
