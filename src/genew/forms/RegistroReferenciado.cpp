#include "RegistroReferenciado.h"

#include "Lanzador.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/shell/Geneinic.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/data/Provider.h>
#include <platform/ui/TForm.h>

#include <optional>

namespace qvn {

namespace {

const QString kSinAcceso = QStringLiteral("No hay acceso al registro solicitado desde este contexto");

// The dataset the field's values come from: a client dataset's provider's dataset on the form.
TDataSet *TablaOrigen(TField *Campo, TForm *Form)
{
    TDataSet *datos = Campo->DataSet();
    auto *cliente = dynamic_cast<TClientDataSet *>(datos);
    if (!cliente)
        return datos;
    auto *proveedor = Form ? dynamic_cast<TDataSetProvider *>(Form->FindComponent(cliente->ProviderName())) : nullptr;
    return proveedor ? proveedor->DataSet() : nullptr;
}

QString ClaveMapa(const TDataSet *Tabla, const QString &NombreCampo)
{
    QString tabla;
    if (auto *qvn = dynamic_cast<const TQVNTable *>(Tabla))
        tabla = qvn->TableName().toUpper();
    else if (auto *consulta = dynamic_cast<const TADOQuery *>(Tabla))
        tabla = TModuloDatos::GetMainSQLTable(consulta->SQL());
    const qsizetype dbo = tabla.indexOf(QLatin1String("DBO."));
    if (dbo >= 0)
        tabla.remove(dbo, 4);
    return tabla + QLatin1Char('.') + NombreCampo;
}

// The open form of that class, or a new one owned by the application.
TForm *FormDeClase(const QString &NombreClase)
{
    for (int i = 0; i < TApplicationRegistry::Instance().ComponentCount(); ++i)
        if (auto *form = dynamic_cast<TForm *>(TApplicationRegistry::Instance().Components(i));
            form && form->ClassName().compare(NombreClase, Qt::CaseInsensitive) == 0)
            return form;
    // Form classes register under their form name: the class name without its "T".
    const TFormClass clase = ClaseFormRegistrada(NombreClase.mid(1));
    return clase ? clase(&TApplicationRegistry::Instance()) : nullptr;
}

bool Rehusar(TForm *Destino, const QString &Texto)
{
    if (!Texto.isEmpty())
        MensajeAviso(Texto);
    if (Destino)
        Destino->Close();
    return false;
}

} // namespace

MapaClavesForaneas &MapaClavesForaneasFormularios()
{
    static std::optional<MapaClavesForaneas> mapa;
    if (!mapa)
        mapa = fGENEINIC ? fGENEINIC->ClavesForaneas() : MapaClavesForaneas();
    return *mapa;
}

bool IrARegistroReferenciado(TField *Campo, TForm *Form)
{
    if (!Campo)
        return false;
    TDataSet *origen = TablaOrigen(Campo, Form);
    const QStringList &opciones = MapaClavesForaneasFormularios().OpcionesClavesForaneas;
    QString destino = origen ? ValorLista(ClaveMapa(origen, Campo->FieldName()), opciones) : QString();
    if (destino == u"NIL")
        return Rehusar(nullptr, kSinAcceso);
    if (destino.isEmpty())
        destino = ValorLista(QStringLiteral("*.") + Campo->FieldName(), opciones);
    if (destino.isEmpty() || destino == u"NIL")
        return Rehusar(nullptr, kSinAcceso);
    TForm *form = FormDeClase(destino.section(QLatin1Char(':'), 0, 0));
    if (!form)
        return Rehusar(nullptr, kSinAcceso);
    if (!ModuloDatos || !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, form->Caption()))
        return false;
    form->Show();
    auto *tabla = dynamic_cast<TQVNTable *>(form->FindComponent(QStringLiteral("Table1")));
    if (!tabla)
        return Rehusar(form, {});
    QVariantList clave;
    const QString campoInicial = destino.section(QLatin1Char(':'), 1);
    if (!campoInicial.isEmpty()) {
        TField *inicial = origen ? origen->FindField(campoInicial) : nullptr;
        if (!inicial)
            return Rehusar(form, {});
        clave.append(inicial->AsString());
    }
    clave.append(Campo->Value());
    if (!tabla->FindKey(clave))
        return Rehusar(form, QStringLiteral("El registro solicitado no existe"));
    return true;
}

} // namespace qvn
