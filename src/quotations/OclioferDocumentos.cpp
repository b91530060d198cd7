// The quotation form's document commands: the document listing opened on the
// current quotation, the quotation mailed as its PDF, and the quotations
// query on the chain of its revisions.
#include "DocumentoOferta.h"
#include "Oclimodu.h"
#include "Ocliofer.h"

#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

void TfOCLIOFER::CrearBarraDocumento()
{
    int x = 4;
    const auto boton = [&](const char *Nombre, const char *Titulo, const char *Ayuda, int Ancho,
                           void (TfOCLIOFER::*Click)(TComponent *)) {
        auto *b =
            Add<TSpeedButton>(Panel3, QString::fromLatin1(Nombre), TBounds{x, 4, Ancho, 25}, [&](TSpeedButton &s) {
                s.SetCaption(QString::fromUtf8(Titulo));
                s.SetHint(QString::fromUtf8(Ayuda));
            });
        b->SetOnClick([this, Click](TComponent *Sender) { (this->*Click)(Sender); });
        x += Ancho + 2;
        return b;
    };
    pbImprimir =
        boton("pbImprimir", "Imprimir", "Imprimir el documento de la Oferta", 72, &TfOCLIOFER::pbImprimirClick);
    pbMailing_EnviarEMail =
        boton("pbMailing_EnviarEMail", "E-Mail", "Enviar el documento en formato PDF por Correo Electrónico", 64,
              &TfOCLIOFER::pbMailing_EnviarEMailClick);
    pbVer_HistorialRevisionesOferta =
        boton("pbVer_HistorialRevisionesOferta", "Revisiones", "Ver el historial de revisiones de la oferta", 80,
              &TfOCLIOFER::pbVer_HistorialRevisionesOfertaClick);
}

void TfOCLIOFER::pbImprimirClick(TComponent *)
{
    if (Table1->IsEmpty() || !ModuloDatos)
        return;
    const auto campo = [this](const char *Nombre) { return Table1->FieldByName(QLatin1String(Nombre)); };
    NumeroOfertaDesde = NumeroOfertaHasta = campo("NumeroOferta")->AsInteger();
    ClienteOfertaDesde = ClienteOfertaHasta = campo("CodigoCliente")->AsInteger();
    AgenteOfertaDesde = AgenteOfertaHasta = campo("CodigoAgente")->AsInteger();
    ResponsableOfertaDesde = ResponsableOfertaHasta = campo("CodigoResponsableCuenta")->AsInteger();
    FechaOfertaDesde = FechaOfertaHasta = campo("FechaOferta")->AsDateTime().date();
    if (!ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                               QStringLiteral("Listado de Documento de Oferta")))
        return;
    TForm *listado = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOCLILDOF")), listado, QStringLiteral("fOCLILDOF"),
                   QStringLiteral("Create"));
}

void TfOCLIOFER::pbMailing_EnviarEMailClick(TComponent *)
{
    if (!Table1->IsEmpty() && MDOfertas)
        MDOfertas->EnviarOfertaPorEMail(CampoClave()->AsInteger(), {});
}

void TfOCLIOFER::pbVer_HistorialRevisionesOfertaClick(TComponent *)
{
    if (!Table1->IsEmpty() && MDOfertas)
        MDOfertas->VerHistorialRevisionesOferta(CampoClave()->AsInteger(), QStringLiteral("Tag1"));
}

} // namespace qvn
