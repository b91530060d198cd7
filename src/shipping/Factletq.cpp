#include "Factletq.h"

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

int AlbaranDesdeEtiquetasEmpaque = 0;
int AlbaranHastaEtiquetasEmpaque = 0;
bool PorContenedorEtiquetasEmpaque = false;
bool PorEnvaseEtiquetasEmpaque = false;
bool PorArticuloEtiquetasEmpaque = false;

const TMetaClass &TfFACTLETQ::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfFACTLETQ"), &TFormListadoDocumento::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfFACTLETQ::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfFACTLETQ::pbListarClick)
                                       .Method(QStringLiteral("Listado"), &TfFACTLETQ::Listado);
    return meta;
}

TfFACTLETQ::TfFACTLETQ(TComponent *AOwner) : TFormListadoDocumento(AOwner, QStringLiteral("fFACTLETQ"))
{
    SetCaption(QStringLiteral("Listado de Etiquetas de Envío de Lista de Empaque"));
    SetClientSize(440, 300);

    pbListar = CrearPanelControl(QStringLiteral("pbListar"), QStringLiteral("&Listar"), 230,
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
    auto *grupo = Add<TGroupBox>(panel, QStringLiteral("GroupBoxOpciones"), TBounds{8, y + 4, 260, 96},
                                 [](TGroupBox &g) { g.SetCaption(QStringLiteral("Opciones")); });
    const auto opcion = [&](const char *Nombre, const char *Titulo, int Fila) {
        return Add<TRadioButton>(grupo, QString::fromLatin1(Nombre), TBounds{10, 22 + Fila * 23, 160, 19},
                                 [&](TRadioButton &r) { r.SetCaption(QString::fromUtf8(Titulo)); });
    };
    PorContenedor = opcion("PorContenedor", "Por Contenedor", 0);
    PorEnvase = opcion("PorEnvase", "Por Envase", 1);
    PorArticulo = opcion("PorArticulo", "Por Articulo", 2);
    PorContenedor->SetChecked(true);
    VisualizacionPrevia =
        Add<TCheckBox>(panel, QStringLiteral("VisualizacionPrevia"), TBounds{8, y + 108, 200, 17}, [](TCheckBox &c) {
            c.SetCaption(QStringLiteral("Visualización Previa"));
            c.SetChecked(true);
        });

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfFACTLETQ::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos({}, {QStringLiteral("Etiqueta Envio")}, {});
    const QString anio = QString::number(Clock::Today().year() % 100);
    DesdeFecha->SetText(QStringLiteral("1/1/") + anio);
    HastaFecha->SetText(QStringLiteral("31/12/") + anio);
    if (AlbaranDesdeEtiquetasEmpaque != 0 || AlbaranHastaEtiquetasEmpaque != 0) {
        DesdeAlbaran->SetText(QString::number(AlbaranDesdeEtiquetasEmpaque));
        HastaAlbaran->SetText(QString::number(AlbaranHastaEtiquetasEmpaque));
        PorContenedor->SetChecked(PorContenedorEtiquetasEmpaque);
        PorEnvase->SetChecked(PorEnvaseEtiquetasEmpaque);
        PorArticulo->SetChecked(PorArticuloEtiquetasEmpaque);
        AlbaranDesdeEtiquetasEmpaque = AlbaranHastaEtiquetasEmpaque = 0;
    }
}

bool TfFACTLETQ::ParametrosCorrectos()
{
    bool correcto = true;
    if (FormatoElegido().isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe definir el Formato del Impreso"));
        correcto = false;
    }
    const std::pair<TEdit *, const char *> enteros[] = {{DesdeAlbaran, "Desde Albaran"},
                                                        {HastaAlbaran, "Hasta Albaran"},
                                                        {DesdeCliente, "Desde Cliente"},
                                                        {HastaCliente, "Hasta Cliente"}};
    for (const auto &[edit, titulo] : enteros)
        if (!EsEnteroValido(edit->Text(), QString::fromUtf8(titulo)))
            return false;
    return EsFechaValida(DesdeFecha->Text(), QStringLiteral("Desde Fecha")) &&
           EsFechaValida(HastaFecha->Text(), QStringLiteral("Hasta Fecha")) && correcto;
}

void TfFACTLETQ::pbListarClick(TComponent *)
{
    if (Listando() || !ParametrosCorrectos())
        return;
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    Listado();
}

void TfFACTLETQ::Listado()
{
    VisualizacionPreviaImpreso = VisualizacionPrevia->Checked();
    qvn::FormatoImpreso = FormatoElegido();
    auto motor = std::make_unique<TfGENELIMP>(nullptr);
    if (!CreacionTablaOK(*motor->Temporal, EstructuraEtiquetasEmpaque(), SesionAplicacion.CodigoUsuario))
        return;
    const TModoEtiquetasEmpaque modo = PorEnvase->Checked()     ? TModoEtiquetasEmpaque::PorEnvase
                                       : PorArticulo->Checked() ? TModoEtiquetasEmpaque::PorArticulo
                                                                : TModoEtiquetasEmpaque::PorContenedor;
    const TRangosEtiquetasEnvio rangos{DesdeAlbaran->Text(), HastaAlbaran->Text(), DesdeCliente->Text(),
                                       HastaCliente->Text(), DesdeFecha->Text(),   HastaFecha->Text()};
    Imprimir(*motor, [&] {
        GenerarEtiquetasEmpaque(*motor->Temporal, rangos, modo, [] {
            QApplication::processEvents();
            return ListadoCancelado;
        });
    });
}

} // namespace qvn
