#include "support/OpenSslCommand.hpp"
#include "tools/OpctoolFixture.hpp"

#include <sys/stat.h>

namespace {

using namespace opc::test;
using nlohmann::json;

/// Commands on p.docx, with the keys k.key and other.key.
class OpctoolSignatures : public Opctool {
protected:
    void SetUp() override {
        Opctool::SetUp();
        copy("letter.docx", "p.docx");
        EXPECT_EQ(run("keygen k").status, 0);
        EXPECT_EQ(run("keygen other").status, 0);
    }

    /// The one row of a verification.
    json verify(const std::string& options, int status) const {
        const Outcome outcome = run("verify p.docx --json " + options);
        EXPECT_EQ(outcome.status, status) << options << outcome.errors;
        const json rows = json::parse(outcome.output, nullptr, false);
        return rows.size() == 1 ? rows[0] : rows;
    }

    std::string package() const { return readFile<std::string>(folder / "p.docx"); }

    mode_t modeOf(const char* name) const {
        struct stat status {};
        EXPECT_EQ(stat((folder / name).c_str(), &status), 0) << name;
        return status.st_mode & 0777;
    }
};

TEST_F(OpctoolSignatures, keygenKeepsThePrivateKeyPrivate) {
    EXPECT_EQ(modeOf("k.key"), 0600U);
    EXPECT_EQ(modeOf("k.pub") & 0444U, 0444U);
    const auto before = readFile<std::string>(folder / "k.key");
    EXPECT_EQ(before.rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0U);
    const auto check =
        folder.run("openssl pkey -in k.key -pubout | cmp - k.pub && openssl rsa -in k.key -noout "
                   "-text 2>/dev/null | grep -q '2048 bit'");
    EXPECT_EQ(check.status, 0) << check.output;

    EXPECT_EQ(run("keygen k").errors, "opctool: Exception: k.key exists already; --force replaces it\n");
    std::filesystem::remove(folder / "k.key");
    EXPECT_EQ(run("keygen k").errors, "opctool: Exception: k.pub exists already; --force replaces it\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "k.key")) << "no half of a pair";
    // Where the file may not become so long, a signal comes as well.
    EXPECT_NE(folder.run("exec 2>&1; (ulimit -f 1; '" OPCTOOL "' keygen long --bits 4096)").status, 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "long.key"));
    write("k.key", "readable");
    std::filesystem::remove(folder / "k.pub");
    std::filesystem::create_directory(folder / "k.pub");
    EXPECT_EQ(run("keygen k --force").errors, "opctool: Exception: k.pub can't be written\n");
    EXPECT_EQ(run("keygen none/k").errors, "opctool: Exception: none/k.key can't be written\n");
    EXPECT_EQ(readFile<std::string>(folder / "k.key"), "readable");
    std::filesystem::remove(folder / "k.pub");
    const Outcome weak = run("keygen k --bits 1024 --force");
    EXPECT_EQ(weak.status, 0);
    EXPECT_NE(weak.errors.find("--accept-weak"), std::string::npos);
    EXPECT_EQ(modeOf("k.key"), 0600U);
    EXPECT_NE(readFile<std::string>(folder / "k.key"), before);
}

TEST_F(OpctoolSignatures, signVerifyCountersignUnsign) {
    const json before = list("ls p.docx");
    const Outcome none = run("verify p.docx");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.output, "p.docx has no signatures\n");
    EXPECT_EQ(verify("", 1), json::array());

    EXPECT_EQ(run("sign p.docx --key k.key --public k.pub --digest sha256").output, "sig1\n");
    const json row = verify("--public k.pub", 0);
    EXPECT_EQ(row["time"].get<std::string>().size(), 20U);
    EXPECT_EQ(row["signer"], "key");
    EXPECT_EQ(row["digest"], "sha256");
    EXPECT_EQ(row["keySize"], 2048);
    EXPECT_EQ(row["holds"], true);
    EXPECT_EQ(row["code"], 0);
    EXPECT_NE(run("verify p.docx --public k.pub").output.find("RSA 2048, sha256  key     holds (0)"),
              std::string::npos);

    expectFailure("sign p.docx --key k.key --relationship-type /_xmlsignatures/origin.sigs:"
                  "http://schemas.openxmlformats.org/package/2006/relationships/digitalsignature/signature",
                  "Exception: The relationships of signatures can't be signed by their type; countersign "
                  "signs them",
                  "p.docx");
    EXPECT_EQ(run("sign p.docx --key other.key").output, "sig2\n");
    EXPECT_EQ(run("countersign p.docx --key k.key").output, "sigcountersig\n");
    EXPECT_EQ(run("countersign p.docx --key k.key").status, 3);
    EXPECT_EQ(verify("--public k.pub --signature sigcountersig", 0)["code"], 0);
    EXPECT_EQ(verify("--public k.pub", 1)[1]["status"], "signature value is wrong");
    EXPECT_EQ(verify("--public other.pub --signature sig2", 0)["code"], 0);

    const std::string countersigned = package();
    EXPECT_EQ(
        run("unsign p.docx sig1").errors,
        "opctool: p.docx: Exception: A countersignature needs sig1; --countersignature removes it first\n");
    EXPECT_EQ(package(), countersigned);
    EXPECT_EQ(run("sign p.docx --key k.key").errors,
              "opctool: p.docx: warning: the countersignature doesn't hold any longer\n");
    EXPECT_EQ(run("unsign p.docx --countersignature").status, 0);
    EXPECT_EQ(run("unsign p.docx sig1").status, 0);
    EXPECT_EQ(verify("--public k.pub", 1).size(), 2U);
    EXPECT_EQ(run("unsign p.docx --all").status, 0);
    EXPECT_EQ(list("ls p.docx"), before);
}

TEST_F(OpctoolSignatures, areRemovedThoughAPartThatTheySignHasGone) {
    write("x", "content");
    ASSERT_EQ(run("add p.docx /x x --type text/plain").status, 0);
    ASSERT_EQ(run("sign p.docx --key k.key").status, 0);
    ASSERT_EQ(run("countersign p.docx --key k.key").status, 0);
    ASSERT_EQ(run("rm p.docx /x").status, 0);
    EXPECT_EQ(run("unsign p.docx sig1").status, 3);
    EXPECT_EQ(run("unsign p.docx --all").status, 0);
    EXPECT_EQ(run("ls p.docx").output.find("_xmlsignatures"), std::string::npos);
    EXPECT_EQ(run("rels p.docx").output.find("digitalsignature"), std::string::npos);
}

TEST_F(OpctoolSignatures, verifyTellsWhatHasHappened) {
    run("keygen small --bits 1024");
    write("x", "other content");
    ASSERT_EQ(run("sign p.docx --key k.key --public k.pub").status, 0);
    const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::string swap =
        "rm p.docx /word/styles.xml && \"" OPCTOOL "\" add p.docx /word/styles.xml x --type application/xml";
    const std::string full = "--public k.pub --require-full";
    const std::tuple<std::string, std::string, int, int, std::string> cases[] = {
        {"ls p.docx", "--public k.pub", 0, 0, ""},
        {"ls p.docx", "--public k.key", 3, -1, "k.key"},
        {"ls p.docx", "--public other.pub", 1, 1, "signature value is wrong"},
        {"ls p.docx", "--public small.pub", 3, 103, "sig1: can't be checked"},
        {"ls p.docx", "", 1, 9, "no certificate"},
        {"ls p.docx", "--public k.pub --signature sig9", 3, -1, ""},
        {swap, "--public k.pub", 1, 101, "/word/styles.xml"},
        {"rm p.docx /word/styles.xml", "--public k.pub", 3, -1, "/word/styles.xml"},
        {"relate p.docx /word/document.xml " + type + "styles x.xml", "--public k.pub", 1, 101,
         "/word/_rels/document.xml.rels"},
        {"unrelate p.docx /word/document.xml rId1", "--public k.pub", 3, -1, "/word/document.xml"},
        {"add p.docx /more.xml x --type a/b", "--public k.pub", 0, 0, ""},
        {"add p.docx /more.xml x --type a/b", full, 1, 0, "/more.xml"},
        {"relate p.docx / urn:more x.xml", "--public k.pub", 0, 0, ""},
        {"relate p.docx / urn:more x.xml --id more", full, 1, 0, "relationship more of /"},
        {"ls p.docx", full, 0, 0, ""},
    };
    const std::string before = package();
    for (const auto& [change, options, status, code, text] : cases) {
        SCOPED_TRACE(change + " " + options);
        write("p.docx", before);
        ASSERT_EQ(run(change).status, 0);
        const Outcome outcome = run("verify p.docx --json " + options);
        EXPECT_EQ(outcome.status, status);
        EXPECT_EQ(outcome.errors.rfind("opctool: ", 0) == 0, status == 3 || (options == full && status == 1))
            << outcome.errors;
        const Outcome forPeople = run("verify p.docx " + options);
        EXPECT_EQ(forPeople.status, status);
        EXPECT_NE((forPeople.output + forPeople.errors).find(text), std::string::npos) << forPeople.output;
        const json rows = json::parse(outcome.output, nullptr, false);
        EXPECT_EQ(rows.is_array() ? rows[0]["code"].get<int>() : -1, code) << outcome.output;
    }
}

TEST_F(OpctoolSignatures, verifySaysThatItCannotReadSignaturesOfOfficePrograms) {
    const std::string error = "opctool: p.docx: InvalidSignature: the package has signatures in a form that "
                              "isn't read: they can't be checked\n";
    run("relate p.docx / "
        "http://schemas.openxmlformats.org/package/2006/relationships/digital-signature/origin "
        "_xmlsignatures/origin.sigs");
    Outcome outcome = run("verify p.docx");
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.errors, error);
    EXPECT_EQ(verify("", 3), json::array());

    outcome = run("sign p.docx --key k.key --public k.pub");
    ASSERT_EQ(outcome.output, "sig1\n");
    EXPECT_EQ(outcome.errors,
              "opctool: p.docx: warning: the package carries signatures in another form, which aren't "
              "read: they may not hold any longer\n");
    outcome = run("verify p.docx --public k.pub");
    EXPECT_EQ(outcome.status, 3);
    EXPECT_NE(outcome.output.find("holds (0)"), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.errors, error);
    EXPECT_EQ(verify("--public k.pub --signature sig1", 0)["code"], 0);

    run("unsign p.docx --all");
    run("add p.docx /_xmlsignatures/sig1.xml k.pub --type application/xml");
    expectFailure(
        "sign p.docx --key k.key",
        "CouldNotGenerateSignature: Internal Error: New signature should not have the same name as "
        "an existing one. (the package carries signatures in another form, whose parts may be in the way)",
        "p.docx");
}

TEST_F(OpctoolSignatures, neverCoverARelationshipThatIsLeftOut) {
    addItem("p.docx", "word/_rels/styles.xml.rels",
            "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
            "<Relationship Id='r' Type='urn:t' Target=''/></Relationships>");
    const std::string place = "/word/_rels/styles.xml.rels#r";
    const Outcome signature = run("sign p.docx --key k.key --public k.pub");
    EXPECT_EQ(signature.status, 0);
    EXPECT_NE(
        signature.errors.find("p.docx: warning: no signature covers what other programs may read: " + place),
        std::string::npos)
        << signature.errors;
    EXPECT_EQ(run("verify p.docx --public k.pub").status, 0);
    const Outcome full = run("verify p.docx --public k.pub --require-full");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.output.find(place + " (Target is empty)"), std::string::npos) << full.output;
    EXPECT_EQ(list("coverage p.docx")["content"]["full"], false);
    EXPECT_EQ(run("verify p.docx --public k.pub --strict").status, 3);

    EXPECT_EQ(run("relate p.docx /word/styles.xml urn:t http://h/ --external").status, 0);
    EXPECT_EQ(run("sign p.docx --key k.key --public k.pub").status, 0);
    EXPECT_EQ(run("verify p.docx --public k.pub").status, 1)
        << "it may be one more of a type that is signed there";
}

TEST_F(OpctoolSignatures, coverageTellsWhatNoSignatureCovers) {
    const std::string document = "/word/document.xml", styles = "/word/styles.xml";
    const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
    write("x", "");
    run("add p.docx /a:b.xml x --type a/b");
    run("relate p.docx /a:b.xml urn:t x.xml");
    json report = list("coverage p.docx");
    EXPECT_EQ(report["signatures"], json::array());
    EXPECT_EQ(report["uncovered"]["parts"].size(), report["parts"].size());

    ASSERT_EQ(run("sign p.docx --key k.key --part " + document + " --relationship " + document + ":rId2 " +
                  "--relationship-type " + document + ":" + type + " --relationship-type /a:b.xml:urn:t")
                  .errors,
              "");
    ASSERT_EQ(run("sign p.docx --key k.key --part " + document + " --part " + styles).status, 0);
    report = list("coverage p.docx");
    EXPECT_EQ(report["signatures"], json({"sig1", "sig2"}));
    EXPECT_EQ(report["uncovered"]["contentTypes"], "all");
    json covered;
    for (const json& part : report["parts"])
        if (!part["signatures"].empty())
            covered[part["name"].get<std::string>()] = part["signatures"];
    for (const json& relationship : report["relationships"])
        if (!relationship["signatures"].empty())
            covered[relationship["source"].get<std::string>() + ":" + relationship["id"].get<std::string>()] =
                relationship["signatures"];
    EXPECT_EQ(covered, (json{{document, {"sig1", "sig2"}},
                             {styles, json::array({"sig2"})},
                             {document + ":rId1", json::array({"sig1"})},
                             {document + ":rId2", json::array({"sig1"})},
                             {"/a:b.xml:rId1", json::array({"sig1"})}}));

    ASSERT_EQ(run("unsign p.docx --all").status, 0);
    ASSERT_EQ(run("sign p.docx --key k.key").status, 0);
    report = list("coverage p.docx");
    EXPECT_EQ(report["uncovered"]["parts"],
              json({"/_xmlsignatures/origin.sigs", "/_xmlsignatures/sig1.xml"}));
    EXPECT_EQ(report["uncovered"]["relationships"].size(), 2U);
    EXPECT_EQ(report["parts"][0]["ofSignatures"], true);
    EXPECT_EQ(report["content"]["full"], true);
    for (const char* command : {"coverage p.docx", "verify p.docx --public k.pub"})
        EXPECT_NE(run(command).output.find("Not covered: 0 of 8 parts, 0 of 9 relationships\n"),
                  std::string::npos)
            << command;
    addItem("p.docx", "[trash]/x");
    for (const char* command : {"coverage p.docx", "verify p.docx --public k.pub"})
        EXPECT_NE(run(command).output.find("[trash]/x"), std::string::npos) << command;
    EXPECT_EQ(list("coverage p.docx")["content"]["ignored"].size(), 1U);
    EXPECT_EQ(run("verify p.docx --public k.pub --require-full").status, 1);
}

TEST_F(OpctoolSignatures, coverageExceptsTheKeywords) {
    run("new q.zip");
    run("props q.zip --set title=t --keyword k");
    ASSERT_EQ(run("sign q.zip --key k.key --public k.pub").status, 0);
    const json report = list("coverage q.zip");
    EXPECT_EQ(report["parts"].back()["except"], "the first <cp:keywords> element");
    run("props q.zip --keyword other");
    EXPECT_EQ(run("verify q.zip --public k.pub").status, 0);
    EXPECT_EQ(run("verify q.zip --public k.pub --require-full").status, 1);
}

TEST_F(OpctoolSignatures, certificatesAreTrustedByWhoeverIsNamed) {
    const OpenSslCommand openssl;
    const auto at = [&openssl](const std::string& name) { return "'" + openssl.path(name).string() + "'"; };
    const std::string CA = "req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 ";
    openssl.run(CA + "-subj /CN=Root -keyout ca.key -out ca.pem");
    openssl.run(CA + "-subj /CN=Stranger -keyout no.key -out no.pem");
    openssl.run("req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Signer -CA ca.pem -CAkey ca.key "
                "-addext keyUsage=digitalSignature -keyout leaf.key -out leaf.pem");
    openssl.run("pkcs12 -export -inkey leaf.key -in leaf.pem -certfile ca.pem -passout pass:sesame "
                "-out leaf.p12");
    const std::string digest = openssl.run("x509 -in leaf.pem -noout -fingerprint -sha256");
    const std::string fingerprint = digest.substr(digest.find('=') + 1, 95);
    write("password", "sesame\r\nnot this\n");
    const std::string certificate = "--key " + at("leaf.key") + " --cert " + at("leaf.pem");
    const std::string bundle = "--p12 " + at("leaf.p12");
    const std::string trust = " --trust " + at("ca.pem");

    const std::string before = package();
    for (const std::string& refused :
         {certificate + " --trust " + at("no.pem"), certificate, bundle + trust + " </dev/null",
          bundle + trust + " --password-file k.pub", "--key k.key --cert " + at("leaf.pem") + trust}) {
        EXPECT_EQ(run("sign p.docx " + refused).status, 3) << refused;
        EXPECT_EQ(package(), before) << refused;
    }
    EXPECT_EQ(run("sign p.docx " + certificate + " --chain " + at("ca.pem") + trust).output, "sig1\n");
    EXPECT_EQ(run("sign p.docx " + bundle + trust + " --password-file password").output, "sig2\n");
    EXPECT_EQ(run("countersign p.docx " + certificate + trust).status, 0);

    const std::string wrongFingerprint = std::string(64, 'a');
    const std::tuple<std::string, int, int> cases[] = {
        {trust, 0, 0},
        {" --trust " + at("leaf.pem"), 0, 0},
        {" --trust " + at("no.pem") + trust, 0, 0},
        {" --fingerprint " + fingerprint, 0, 0},
        {" --fingerprint " + wrongFingerprint + trust, 0, 0},
        {"", 1, 6},
        {" --trust " + at("no.pem"), 1, 6},
        {" --fingerprint " + wrongFingerprint, 1, 6},
    };
    for (const auto& [options, status, code] : cases) {
        const json rows = verify(options, status);
        ASSERT_EQ(rows.size(), 3U) << options;
        EXPECT_EQ(rows[0]["code"], code) << options;
        EXPECT_EQ(rows[1]["code"], code) << options;
    }
    EXPECT_EQ(verify(trust, 0)[0]["signer"], "CN=Signer");
    EXPECT_EQ(verify(trust, 0)[1]["fingerprint"].get<std::string>().size(), 64U);

    // Whoever names fingerprints alone doesn't mean those whom the system trusts.
    setenv("SSL_CERT_FILE", openssl.path("ca.pem").c_str(), 1);
    EXPECT_EQ(verify("", 0)[0]["code"], 0);
    EXPECT_EQ(verify(" --fingerprint " + wrongFingerprint, 1)[0]["status"], "signer isn't trusted");
    unsetenv("SSL_CERT_FILE");
}

TEST_F(OpctoolSignatures, revocationListsAndWeakKeysCount) {
    const OpenSslCommand openssl;
    const auto at = [&openssl](const std::string& name) { return " '" + openssl.path(name).string() + "'"; };
    openssl.run("req -x509 -newkey rsa:1024 -nodes -days 2 -subj /CN=Weak -keyout weak.key -out weak.pem");
    const auto text = [](const std::string& content) {
        return OpenSslCommand::Bytes(content.begin(), content.end());
    };
    openssl.write("ca.conf", text("[ca]\ndefault_ca=d\n[d]\ndatabase=index\ndefault_md=sha256\n"
                                  "default_crl_days=1\n"));
    openssl.write("index", {});
    openssl.run("ca -config ca.conf -gencrl -keyfile weak.key -cert weak.pem -out empty.crl");
    openssl.run("ca -config ca.conf -revoke weak.pem -keyfile weak.key -cert weak.pem");
    openssl.run("ca -config ca.conf -gencrl -keyfile weak.key -cert weak.pem -out revoked.crl");

    const std::string signer = "--key" + at("weak.key") + " --cert" + at("weak.pem");
    const std::string trust = " --trust" + at("weak.pem");
    EXPECT_EQ(run("sign p.docx " + signer + trust).status, 3);
    ASSERT_EQ(run("sign p.docx " + signer + trust + " --accept-weak").status, 0);
    EXPECT_EQ(verify(trust, 1)["code"], 11);
    EXPECT_EQ(verify(trust + " --accept-weak", 0)["code"], 0);
    EXPECT_EQ(verify(trust + " --accept-weak --crl" + at("empty.crl"), 0)["code"], 0);
    EXPECT_EQ(verify(trust + " --accept-weak --crl" + at("revoked.crl"), 1)["code"], 10);
}

TEST_F(OpctoolSignatures, weakAlgorithmsAreToBeAccepted) {
    run("keygen weak --bits 1024");
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"--key weak.key", "--public weak.pub", "Exception: An RSA key of 1024 bits"},
        {"--key k.key --public k.pub --digest md5", "--public k.pub", "Exception: The digest md5"},
        {"--key k.key --digest sha1", "--public k.pub", "Exception: The digest sha1"},
    };
    for (const auto& [signer, key, refusal] : cases) {
        expectFailure("sign p.docx " + signer,
                      refusal + " is too weak to sign with; --accept-weak does it all the same", "p.docx");
        ASSERT_EQ(run("sign p.docx --accept-weak " + signer).status, 0);
        EXPECT_EQ(verify(key, 1)["code"], 11);
        EXPECT_EQ(verify(key + " --accept-weak", 0)["weak"].size(), 1U);
        EXPECT_EQ(run("unsign p.docx --all").status, 0);
    }
}

TEST_F(OpctoolSignatures, failuresPrintOneLineAndLeaveTheFileAsItWas) {
    write("key.txt", "no key");
    folder.run("openssl pkcs8 -topk8 -nocrypt -in k.key -outform DER -out damaged.key");
    folder.run("openssl genpkey -algorithm RSA-PSS -pkeyopt rsa_keygen_bits:1024 -out pss.key 2> log");
    auto key = readFile<std::string>(folder / "damaged.key");
    key[key.size() / 2] ^= 1;
    write("damaged.key", key);
    const std::pair<const char*, const char*> cases[] = {
        {"sign p.docx --key key.txt",
         "Exception: key.txt holds no RSA private key of 1024, 2048 or 4096 bits"},
        {"sign p.docx --key k.pub", "Exception: k.pub holds no RSA private key of 1024, 2048 or 4096 bits"},
        {"sign p.docx --key k.key --public key.txt",
         "Exception: key.txt holds no RSA public key of 1024, 2048 or 4096 bits"},
        {"sign p.docx --key damaged.key", "Exception: damaged.key: The key's numbers don't belong together."},
        {"sign p.docx --key pss.key", "Exception: pss.key: The key is for RSA-PSS, which isn't supported."},
        {"sign p.docx --key k.key --public other.pub",
         "CouldNotGenerateSignature: The verification key is invalid since the signature doesn't verify "
         "correctly after signing."},
        {"sign p.docx --key k.key --part /none.xml",
         "CouldNotGenerateSignature: No part found with the name:/none.xml"},
        {"sign p.docx --key k.key --relationship /:none",
         "CouldNotGenerateSignature: Relationship ID does not exist"},
        {"sign p.docx --key k.key --relationship-type /:urn:none --relationship /:rId1",
         "CouldNotGenerateSignature: No relationship of / has the type urn:none."},
        {"sign p.docx --key k.key --relationship-type /none.xml:http://t",
         "Exception: No part of the package is the source in /none.xml:http://t"},
        {"countersign p.docx --key k.key",
         "CouldNotGenerateSignature: Package has no signatures present, and so cannot be countersigned."},
        {"unsign p.docx sig1",
         "SignatureNotFound: The provided signature part name is invalid or does not exist."},
    };
    for (const auto& [arguments, line] : cases)
        expectFailure(arguments, line, "p.docx");
}

TEST_F(OpctoolSignatures, wrongUsageHasAStatusOfItsOwn) {
    for (const char* options :
         {"", " --key none.key", " --key k.key --p12 k.key", " --p12 k.key --cert k.pub",
          " --key k.key --public k.pub --cert k.pub", " --key k.key --chain k.pub",
          " --key k.key --password-file k.pub", " --key k.key --digest sha3",
          " --key k.key --relationship rId1",
          " --key k.key --relationship /:", " --key k.key --relationship-type word:urn:t"})
        expectWrongUsage(std::string("sign p.docx") + options);
    for (const char* arguments :
         {"keygen", "keygen n --bits 512", "countersign p.docx --key k.key --part /a",
          "verify p.docx --public k.pub --trust k.pub", "verify p.docx --public k.pub --fingerprint 00",
          "verify p.docx --fingerprint 00", "unsign p.docx", "unsign p.docx sig1 --all", "coverage"})
        expectWrongUsage(arguments);
    for (const char* command : {"keygen", "sign", "countersign", "unsign", "verify", "coverage"})
        EXPECT_EQ(run(std::string(command) + " --help").status, 0) << command;
}

} // namespace
