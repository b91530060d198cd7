// The copy to other companies on three company files: the modes, the
// document consistency, the companies offered and chosen, the table created
// in a company that lacks it, a failure that leaves its company whole, and
// the chooser of companies to consolidate.
#include "CopiaFixture.h"

#include <genew/consultas/Genecsql.h>
#include <genew/copia/RegistroCopia.h>
#include <genew/core/ConexionInicial.h>
#include <genew/informes/Genecinf.h>
#include <genew/maestros/FormMaestro.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class Copia : public CopiaFixture
{
};

// Company 2 holds O'Neil with other texts and one line of its own; company 3 nothing.
void DestinoConONeil(const std::shared_ptr<sql::Connection> &c)
{
    c->Execute(QStringLiteral("INSERT INTO DOC VALUES ('O''Neil', '2026-01-02 00:00:00.000', 'destino')"));
    c->Execute(QStringLiteral("INSERT INTO LDOC VALUES ('O''Neil', '2026-01-02 00:00:00.000', 1, 'destino 1')"));
    c->Execute(QStringLiteral("INSERT INTO LDOC VALUES ('O''Neil', '2026-01-02 00:00:00.000', 7, 'destino 7')"));
}

} // namespace

TEST_F(Copia, ModesAndConsistencyOnDocumentsKeyedByATextAndADate)
{
    struct Caso
    {
        const char *modo;
        bool consistencia;
        const char *cabeceras, *lineas, *notas;
    };
    const Caso casos[] = {
        // Without consistency each table is copied by the mode.
        {"AgregarYSustituir", false, "O'Neil=origen A,Zeta=origen B",
         "O'Neil/1=origen A1,O'Neil/2=origen A2,O'Neil/7=destino 7,Zeta/1=origen B1", "O'Neil/1=nota A,Zeta/1=nota B"},
        {"Agregar", false, "O'Neil=destino,Zeta=origen B",
         "O'Neil/1=destino 1,O'Neil/2=origen A2,O'Neil/7=destino 7,Zeta/1=origen B1", "O'Neil/1=nota A,Zeta/1=nota B"},
        {"Sustituir", false, "O'Neil=origen A", "O'Neil/1=origen A1,O'Neil/7=destino 7", ""},
        // With it a document in the destination is left whole, or written again.
        {"Agregar", true, "O'Neil=destino,Zeta=origen B", "O'Neil/1=destino 1,O'Neil/7=destino 7,Zeta/1=origen B1",
         "Zeta/1=nota B"},
        {"AgregarYSustituir", true, "O'Neil=origen A,Zeta=origen B",
         "O'Neil/1=origen A1,O'Neil/2=origen A2,O'Neil/7=destino 7,Zeta/1=origen B1", "O'Neil/1=nota A,Zeta/1=nota B"},
        // "Sustituir" copies as if the box were clear.
        {"Sustituir", true, "O'Neil=origen A", "O'Neil/1=origen A1,O'Neil/7=destino 7", ""},
    };
    AbrirDocumentos();
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.modo) + (c.consistencia ? " con consistencia" : ""));
        CrearTablas(2);
        DestinoConONeil(Compania(2));
        CrearTablas(3);
        mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("SI")};
        TModalScript guion;
        guion.Answer(Elegir({QStringLiteral("Dos")}, QLatin1String(c.modo), c.consistencia));
        fGENECOPI->CopiarRegistrosAOtrasEmpresasCabLin2(doc, ldoc, ndoc);
        EXPECT_TRUE(fGENECOPI->MantenerConsistencia->isVisibleTo(fGENECOPI));
        EXPECT_EQ(Filas(2, QStringLiteral("DOC")), QLatin1String(c.cabeceras));
        EXPECT_EQ(Filas(2, QStringLiteral("LDOC")), QLatin1String(c.lineas));
        EXPECT_EQ(Filas(2, QStringLiteral("NDOC")), QLatin1String(c.notas));
        EXPECT_EQ(Filas(3, QStringLiteral("DOC")), QString());
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
        mensajes.Mostrados.clear();
    }
    // The source stays as it was, the header on the row it showed.
    EXPECT_EQ(Filas(1, QStringLiteral("LDOC")),
              QStringLiteral("O'Neil/1=origen A1,O'Neil/2=origen A2,Zeta/1=origen B1"));
    EXPECT_EQ(doc->FieldByName(QStringLiteral("Cliente"))->AsString(), QStringLiteral("O'Neil"));
}

TEST_F(Copia, TheProfilesOtherCompaniesAreOfferedAndEachChosenOneReceivesItsCopy)
{
    AbrirDocumentos();
    struct Caso
    {
        QStringList elegidas;
        bool dos, tres;
    };
    for (const Caso &c : {Caso{{}, false, false}, Caso{{QStringLiteral("Tres")}, false, true},
                          Caso{{QStringLiteral("Todas"), QStringLiteral("Dos")}, true, true}}) {
        SCOPED_TRACE(c.elegidas.join(u',').toStdString());
        for (int n : {2, 3})
            CrearTablas(n);
        QStringList listadas;
        TModalScript guion;
        guion.Answer(Elegir(c.elegidas, QStringLiteral("Agregar"), false, &listadas));
        fGENECOPI->CopiarRegistrosAOtrasEmpresasCabLin(doc, ldoc);
        // Neither the active company nor one outside the profile is offered.
        EXPECT_EQ(listadas, (QStringList{QStringLiteral("Todas"), QStringLiteral("Dos"), QStringLiteral("Tres")}));
        EXPECT_EQ(guion.Shown().at(0).Caption, QStringLiteral("Copiar datos desde la empresa Uno"));
        EXPECT_EQ(fGENECOPI->EditEmpresaOrigen->Caption(), QStringLiteral("Uno"));
        const QString copiadas = QStringLiteral("O'Neil/1=origen A1,O'Neil/2=origen A2,Zeta/1=origen B1");
        EXPECT_EQ(Filas(2, QStringLiteral("LDOC")), c.dos ? copiadas : QString());
        EXPECT_EQ(Filas(3, QStringLiteral("LDOC")), c.tres ? copiadas : QString());
        EXPECT_EQ(Filas(1, QStringLiteral("LDOC")), copiadas);
        EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).isEmpty());
    }
    // A profile that holds only the active company offers "Todas" alone, and OK copies nothing.
    General(QStringLiteral("UPDATE USUARIO SET Empresas = '1' WHERE Codigo = 'ADMIN'"));
    CrearTablas(2);
    QStringList listadas;
    TModalScript guion;
    guion.Answer(Elegir({QStringLiteral("Todas")}, QStringLiteral("Agregar"), false, &listadas));
    fGENECOPI->CopiarRegistrosAOtrasEmpresasCabLin(doc, ldoc);
    EXPECT_EQ(listadas, QStringList{QStringLiteral("Todas")});
    EXPECT_EQ(Filas(2, QStringLiteral("DOC")), QString());
}

TEST_F(Copia, ATableMissingInTheDestinationIsCreatedFromTheStructureFile)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("MONEDA")}));
    Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Decimales) VALUES (978, 'Euro', "
                           "'EUR', 2), (840, 'Dólar', 'USD', 2)"));
    TQVNTable *moneda = TablaEmpresa(QStringLiteral("MONEDA"));
    moneda->SetRange({978}, {978});
    bool consistenciaVisible = true;
    TModalScript guion;
    guion.Answer([&](TForm &form) {
        auto &d = dynamic_cast<TfGENECOPI &>(form);
        consistenciaVisible = d.MantenerConsistencia->Visible();
        Elegir({QStringLiteral("Tres")})(form);
    });
    fGENECOPI->CopiarRegistrosAOtrasEmpresas(moneda, QStringLiteral("SinPreguntar"));
    // No question was asked and a single table offers no consistency.
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
    EXPECT_FALSE(consistenciaVisible);
    // A second company that lacks the table gets it too, though the session
    // there may already reach the source's table of that name.
    guion.Answer(Elegir({QStringLiteral("Dos")}));
    Compania(2)->Execute(QStringLiteral("SELECT COUNT(*) FROM QVNMODELO1.dbo.MONEDA WHERE 1 = 0"));
    fGENECOPI->CopiarRegistrosAOtrasEmpresas(moneda, QStringLiteral("SinPreguntar"));
    for (int n : {2, 3}) {
        auto consulta = Compania(n)->Prepare(QStringLiteral("SELECT Codigo FROM %1.dbo.MONEDA").arg(Base(n)));
        consulta->Execute();
        ASSERT_TRUE(consulta->Next()) << n;
        EXPECT_EQ(consulta->Value(0).toInt(), 978);
        EXPECT_FALSE(consulta->Next());
    }
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM MONEDA")).toInt(), 2);
}

TEST_F(Copia, AFailureInTheSecondLinesTableLeavesThatCompanyWholeAndStopsTheNextOnes)
{
    AbrirDocumentos();
    CrearTablas(2, QStringLiteral(", Extra INT NOT NULL"));
    DestinoConONeil(Compania(2));
    const QStringList antes{Filas(2, QStringLiteral("DOC")), Filas(2, QStringLiteral("LDOC")),
                            Filas(2, QStringLiteral("NDOC"))};
    TModalScript guion;
    guion.Answer(Elegir({QStringLiteral("Todas")}));
    fGENECOPI->CopiarRegistrosAOtrasEmpresasCabLin2(doc, ldoc, ndoc);
    EXPECT_EQ((QStringList{Filas(2, QStringLiteral("DOC")), Filas(2, QStringLiteral("LDOC")),
                           Filas(2, QStringLiteral("NDOC"))}),
              antes);
    EXPECT_EQ(Filas(3, QStringLiteral("DOC")), QString());
    const QStringList avisos = mensajes.Textos(QStringLiteral("A"));
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("No se han podido copiar los registros a la empresa 2. Motivo: ")))
        << avisos[0].toStdString();
    EXPECT_FALSE(Compania(2)->InTransaction());
}

TEST_F(Copia, TheQuestionsGuardTheCopyAndASilentProcessCopiesNothing)
{
    AbrirDocumentos();
    struct Caso
    {
        QStringList respuestas;
        const char *grado, *opciones;
        bool mostrado;
    };
    for (const Caso &c : {Caso{{QStringLiteral("NO")}, "", "", false},
                          Caso{{QStringLiteral("SI"), QStringLiteral("NO")}, "", "", false},
                          Caso{{}, "Silenciosa", "", false}, Caso{{}, "Silenciosa", "SinPreguntar", true},
                          Caso{{QStringLiteral("SI"), QStringLiteral("SI")}, "", "", true}}) {
        SCOPED_TRACE((c.respuestas.join(u',') + QLatin1String(c.grado) + QLatin1String(c.opciones)).toStdString());
        mensajes.Respuestas = c.respuestas;
        mensajes.Grado = QLatin1String(c.grado);
        TModalScript guion;
        guion.Answer(TModalScript::Press(QStringLiteral("pbCancelar")));
        fGENECOPI->CopiarRegistrosAOtrasEmpresas(doc, QLatin1String(c.opciones));
        EXPECT_EQ(guion.Shown().size(), c.mostrado ? 1u : 0u);
    }
}

TEST_F(Copia, TheConsolidationChooserListsTheActiveCompanyAndGivesNullUnlessSomeIsChosen)
{
    QStringList listadas;
    struct Caso
    {
        QStringList elegidas;
        bool conforme;
        QVariant resultado;
    };
    for (const Caso &c : {Caso{{QStringLiteral("Uno"), QStringLiteral("Tres")},
                               true,
                               QVariantList{QStringLiteral("1"), QStringLiteral("3")}},
                          Caso{{QStringLiteral("Todas")},
                               true,
                               QVariantList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
                          Caso{{}, true, QVariant()}, Caso{{QStringLiteral("Dos")}, false, QVariant()}}) {
        SCOPED_TRACE(c.elegidas.join(u',').toStdString());
        TModalScript guion;
        guion.Answer([&](TForm &form) {
            auto &d = dynamic_cast<TfGENECOPI &>(form);
            listadas = d.ListaEmpresas->Items();
            EXPECT_FALSE(d.PanelMetodo->Visible());
            for (const QString &empresa : c.elegidas)
                d.ListaEmpresas->SetSelected(d.ListaEmpresas->Items().indexOf(empresa), true);
            (c.conforme ? d.pbConforme : d.pbCancelar)->Click();
        });
        QVariant empresas = QStringLiteral("sin tocar");
        SeleccionarEmpresasAConsolidar(empresas);
        EXPECT_EQ(guion.Shown().at(0).Caption, QStringLiteral("Seleccionar las Empresas a Consolidar"));
        EXPECT_EQ(listadas, (QStringList{QStringLiteral("Todas"), QStringLiteral("Uno"), QStringLiteral("Dos"),
                                         QStringLiteral("Tres")}));
        EXPECT_EQ(empresas.isNull(), c.resultado.isNull());
        EXPECT_EQ(empresas.toList(), c.resultado.toList());
    }
}

TEST_F(Copia, TheMastersAndTheReportDesignerCopyThroughTheDialog)
{
    RegistrarCopiaRegistros();
    ASSERT_TRUE(ServiciosMaestro().CopiarRegistrosAOtrasEmpresas);
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("FILTRO")}));
    for (const char *nombre : {"Ventas", "Compras"})
        Empresa(QStringLiteral("INSERT INTO FILTRO (NombreTabla, Descripcion, Filtro) VALUES ('GeneradorInformes', ?, "
                               "'x')"),
                {QLatin1String(nombre)});
    // The designer has asked its own question: only the dialog is shown, and only its report is copied.
    TModalScript guion;
    guion.Answer(Elegir({QStringLiteral("Dos")}));
    GanchosDisenador().CopiarRegistrosAOtrasEmpresas(QStringLiteral("GeneradorInformes"), QStringLiteral("Ventas"));
    EXPECT_EQ(guion.Shown().size(), 1u);
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
    auto consulta = Compania(2)->Prepare(QStringLiteral("SELECT Descripcion FROM QVNMODELO2.dbo.FILTRO"));
    consulta->Execute();
    ASSERT_TRUE(consulta->Next());
    EXPECT_EQ(consulta->Value(0).toString(), QStringLiteral("Ventas"));
    EXPECT_FALSE(consulta->Next());
    ServiciosMaestro().CopiarRegistrosAOtrasEmpresas = nullptr;
    GanchosDisenador().CopiarRegistrosAOtrasEmpresas = [](const QString &, const QString &) {};
}

TEST_F(Copia, TheQueryToolCopiesTheSavedQueriesItShowsAfterTheQuestions)
{
    RegistrarCopiaRegistros();
    ASSERT_TRUE(GanchosConsultasSQL().CopiarConsultasAOtrasEmpresas);
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("FILTRO")}));
    for (const auto &[tabla, descripcion] :
         {std::pair{"SQL", "Clientes de O'Neil"}, {"SQL", "Oculta"}, {"GeneradorInformes", "Clientes de O'Neil"}})
        Empresa(QStringLiteral("INSERT INTO FILTRO (NombreTabla, Descripcion, Filtro) VALUES (?, ?, 'x')"),
                {QLatin1String(tabla), QString::fromUtf8(descripcion)});
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("SI")};
    TModalScript guion;
    guion.Answer(Elegir({QStringLiteral("Dos")}));
    GanchosConsultasSQL().CopiarConsultasAOtrasEmpresas({QStringLiteral("Clientes de O'Neil")});
    EXPECT_EQ(guion.Shown().size(), 1u);
    auto consulta = Compania(2)->Prepare(QStringLiteral("SELECT NombreTabla, Descripcion FROM QVNMODELO2.dbo.FILTRO"));
    consulta->Execute();
    ASSERT_TRUE(consulta->Next());
    EXPECT_EQ(consulta->Value(0).toString(), QStringLiteral("SQL"));
    EXPECT_EQ(consulta->Value(1).toString(), QStringLiteral("Clientes de O'Neil"));
    EXPECT_FALSE(consulta->Next());
    ServiciosMaestro().CopiarRegistrosAOtrasEmpresas = nullptr;
    GanchosDisenador().CopiarRegistrosAOtrasEmpresas = [](const QString &, const QString &) {};
    GanchosConsultasSQL().CopiarConsultasAOtrasEmpresas = nullptr;
}

TEST_F(Copia, OnlyTheActiveRowsOfTheHeaderAndOfItsLinesAreCopied)
{
    AbrirDocumentos();
    struct Caso
    {
        const char *clientes; // the header's range; empty: every header row
        const char *filtroLineas;
        const char *cabeceras, *lineas, *notas;
    };
    for (const Caso &c : {Caso{"Zeta", "", "Zeta=origen B", "Zeta/1=origen B1", "Zeta/1=nota B"},
                          Caso{"", "(Linea = 2)", "O'Neil=origen A,Zeta=origen B", "O'Neil/2=origen A2",
                               "O'Neil/1=nota A,Zeta/1=nota B"},
                          Caso{"O'Neil", "(Linea <> 2)", "O'Neil=origen A", "O'Neil/1=origen A1", "O'Neil/1=nota A"}}) {
        SCOPED_TRACE(std::string(c.clientes) + " " + c.filtroLineas);
        CrearTablas(3);
        if (*c.clientes)
            doc->SetRange({QString::fromUtf8(c.clientes)}, {QString::fromUtf8(c.clientes)});
        else
            doc->CancelRange();
        ldoc->SetFilter(QLatin1String(c.filtroLineas));
        ldoc->SetFiltered(*c.filtroLineas != 0);
        TModalScript guion;
        guion.Answer(Elegir({QStringLiteral("Tres")}));
        fGENECOPI->CopiarRegistrosAOtrasEmpresasCabLin2(doc, ldoc, ndoc);
        EXPECT_EQ(Filas(3, QStringLiteral("DOC")), QLatin1String(c.cabeceras));
        EXPECT_EQ(Filas(3, QStringLiteral("LDOC")), QLatin1String(c.lineas));
        EXPECT_EQ(Filas(3, QStringLiteral("NDOC")), QLatin1String(c.notas));
    }
}
