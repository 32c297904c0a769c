"""Commands that make, check and remove signatures."""
import json
import os
import stat
import unittest
from unittest import mock

from opctool_case import OpctoolCase

RELATIONSHIPS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
ORIGIN = 'http://schemas.openxmlformats.org/package/2006/relationships/digital-signature/origin'


class Signatures(OpctoolCase):
    """Commands on p.docx, with the keys k.key and other.key."""

    def setUp(self):
        super().setUp()
        self.copy_fixture('letter.docx', 'p.docx')
        self.do('keygen k', 'keygen other')

    def verify(self, options, status):
        """The one row of a verification, or all of them."""
        found, rows = self.run_json('verify p.docx ' + options)
        self.assertEqual(found, status, options)
        return rows[0] if len(rows) == 1 else rows

    def mode(self, name):
        return stat.S_IMODE((self.folder / name).stat().st_mode)

    def openssl(self, *commands):
        for arguments in commands:
            outcome = self.shell('openssl ' + arguments)
            self.assertEqual(outcome.status, 0, outcome.errors)
        return outcome.output

    def test_keygen_keeps_the_private_key_private(self):
        self.assertEqual(self.mode('k.key'), 0o600)
        self.assertEqual(self.mode('k.pub') & 0o444, 0o444)
        self.write('readable.key', 'readable')
        self.do('keygen readable --bits 1024 --force')
        self.assertEqual(self.mode('readable.key'), 0o600)
        # Where the file may not become so long, a signal comes as well.
        self.assertNotEqual(self.shell(f"(ulimit -f 1; '{self.tool}' keygen long --bits 4096)").status, 0)
        self.assertFalse((self.folder / 'long.key').exists())

    def test_keygen_replaces_keys_only_when_told(self):
        before = self.read('k.key')
        self.assertTrue(before.startswith(b'-----BEGIN PRIVATE KEY-----\n'))
        check = self.shell('openssl pkey -in k.key -pubout | cmp - k.pub && '
                           "openssl rsa -in k.key -noout -text 2>/dev/null | grep -q '2048 bit'")
        self.assertEqual(check.status, 0, check.output)

        exists = 'opctool: Exception: k.{} exists already; use --force to replace it\n'
        self.assertEqual(self.run_tool('keygen k').errors, exists.format('key'))
        os.remove(self.folder / 'k.key')
        self.assertEqual(self.run_tool('keygen k').errors, exists.format('pub'))
        self.assertFalse((self.folder / 'k.key').exists(), 'no half of a pair')
        self.write('k.key', 'readable')
        os.remove(self.folder / 'k.pub')
        os.mkdir(self.folder / 'k.pub')
        self.assertEqual(self.run_tool('keygen k --force').errors, "opctool: Exception: k.pub can't be written\n")
        self.assertEqual(self.run_tool('keygen none/k').errors, "opctool: Exception: none/k.key can't be written\n")
        self.assertEqual(self.read('k.key'), b'readable')
        os.rmdir(self.folder / 'k.pub')
        weak = self.run_tool('keygen k --bits 1024 --force')
        self.assertEqual(weak.status, 0)
        self.assertIn('--accept-weak', weak.errors)
        self.assertNotEqual(self.read('k.key'), before)

    def test_sign_verify_countersign_unsign(self):
        before = self.list('ls p.docx')
        self.assertEqual(self.run_tool('verify p.docx'), (1, 'p.docx has no signatures\n', ''))
        self.assertEqual(self.verify('', 1), [])

        self.assertEqual(self.do('sign p.docx --profile opcmodel --key k.key --public k.pub --digest sha256'), 'sig1\n')
        row = self.verify('--public k.pub', 0)
        self.assertEqual(len(row['time']), 20)
        self.assertEqual([row[key] for key in ('signer', 'digest', 'keySize', 'holds', 'code')],
                         ['key', 'sha256', 2048, True, 0])
        self.assertIn('RSA 2048, sha256  key     holds (0)', self.do('verify p.docx --public k.pub'))

        self.assert_failure(
            'sign p.docx --profile opcmodel --key k.key --relationship-type /_xmlsignatures/origin.sigs:'
            'http://schemas.openxmlformats.org/package/2006/relationships/digitalsignature/signature',
            "Exception: The relationships of signatures can't be signed by type; use countersign to sign them", 'p.docx')
        self.assertEqual(self.do('sign p.docx --profile opcmodel --key other.key'), 'sig2\n')
        self.assertEqual(self.do('countersign p.docx --profile opcmodel --key k.key'), 'sigcountersig\n')
        self.assertEqual(self.run_tool('countersign p.docx --profile opcmodel --key k.key').status, 3)
        self.assertEqual(self.verify('--public k.pub --signature sigcountersig', 0)['code'], 0)
        self.assertEqual(self.verify('--public k.pub', 1)[1]['status'], 'signature value is wrong')
        self.assertEqual(self.verify('--public other.pub --signature sig2', 0)['code'], 0)

        self.assert_failure('unsign p.docx sig1',
                            'Exception: A countersignature needs sig1; remove it first with --countersignature', 'p.docx')
        self.assertEqual(self.run_tool('sign p.docx --profile opcmodel --key k.key').errors,
                         "opctool: p.docx: warning: the countersignature doesn't hold any more\n")
        self.do('unsign p.docx --countersignature', 'unsign p.docx sig1')
        self.assertEqual(len(self.verify('--public k.pub', 1)), 2)
        self.do('unsign p.docx --all')
        self.assertEqual(self.list('ls p.docx'), before)

    def test_are_removed_where_a_signed_part_is_missing(self):
        self.write('x', 'content')
        self.do('add p.docx /x x --type text/plain', 'sign p.docx --profile opcmodel --key k.key', 'countersign p.docx --profile opcmodel --key k.key',
                'rm p.docx /x --break-signatures')
        self.assertEqual(self.run_tool('unsign p.docx sig1').status, 3)
        self.do('unsign p.docx --all')
        self.assertNotIn('_xmlsignatures', self.do('ls p.docx'))
        self.assertNotIn('digitalsignature', self.do('rels p.docx'))

    def test_verify_tells_what_has_happened(self):
        self.write('x', 'other content')
        self.do('keygen small --bits 1024', 'sign p.docx --profile opcmodel --key k.key --public k.pub')
        key, full = '--public k.pub', '--public k.pub --require-full'
        before = self.read('p.docx')
        for changes, options, status, code, text in (
                ([], key, 0, 0, ''),
                ([], '--public k.key', 3, None, 'k.key'),
                ([], '--public other.pub', 1, 1, 'signature value is wrong'),
                ([], '--public small.pub', 3, 103, "sig1: can't be checked"),
                ([], '', 1, 9, 'no certificate'),
                ([], '--public k.pub --signature sig9', 3, None, ''),
                (['rm p.docx /word/styles.xml', 'add p.docx /word/styles.xml x --type application/xml'], key, 1, 101,
                 '/word/styles.xml'),
                (['rm p.docx /word/styles.xml'], key, 3, None, '/word/styles.xml'),
                ([f'relate p.docx /word/document.xml {RELATIONSHIPS}styles x.xml'], key, 1, 101,
                 '/word/_rels/document.xml.rels'),
                (['unrelate p.docx /word/document.xml rId1'], key, 3, None, '/word/document.xml'),
                (['add p.docx /more.xml x --type a/b'], key, 0, 0, ''),
                (['add p.docx /more.xml x --type a/b'], full, 1, 0, '/more.xml'),
                (['relate p.docx / urn:more x.xml'], key, 0, 0, ''),
                (['relate p.docx / urn:more x.xml --id more'], full, 1, 0, 'relationship more of /'),
                ([], full, 0, 0, '')):
            with self.subTest(changes=changes, options=options):
                self.write('p.docx', before)
                self.do('ls p.docx', *(change + ' --break-signatures' for change in changes))
                outcome = self.run_tool('verify p.docx --json ' + options)
                self.assertEqual(outcome.status, status)
                self.assertEqual(outcome.errors.startswith('opctool: '), status == 3 or (options == full and status == 1),
                                 outcome.errors)
                people = self.run_tool('verify p.docx ' + options)
                self.assertEqual(people.status, status)
                self.assertIn(text, people.output + people.errors)
                rows = json.loads(outcome.output) if outcome.output else []
                self.assertEqual(rows[0]['code'] if rows else None, code, outcome.output)

    def test_an_origin_of_the_other_profile_without_signatures_changes_nothing(self):
        self.do(f'relate p.docx / {ORIGIN} _xmlsignatures/origin.sigs')
        self.assertEqual(self.run_tool('verify p.docx'), (1, 'p.docx has no signatures\n', ''))
        self.assertEqual(self.verify('', 1), [])

        self.assertEqual(self.run_tool('sign p.docx --profile opcmodel --key k.key --public k.pub'),
                         (0, 'sig1\n', ''))
        self.assertIn('holds (0)', self.do('verify p.docx --public k.pub'))
        self.assertEqual(self.verify('--public k.pub --signature sig1', 0)['code'], 0)

    def test_never_cover_a_relationship_that_is_left_out(self):
        self.add_item('p.docx', 'word/_rels/styles.xml.rels',
                      "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
                      "<Relationship Id='r' Type='urn:t' Target=''/></Relationships>")
        place = '/word/_rels/styles.xml.rels#r'
        signature = self.run_tool('sign p.docx --profile opcmodel --key k.key --public k.pub')
        self.assertEqual(signature.status, 0)
        self.assertIn('p.docx: warning: no signature covers what other programs may read: ' + place, signature.errors)
        self.do('verify p.docx --public k.pub')
        full = self.run_tool('verify p.docx --public k.pub --require-full')
        self.assertEqual(full.status, 1)
        self.assertIn(place + ' (Target is empty)', full.output)
        self.assertFalse(self.list('coverage p.docx')['content']['full'])
        self.assertEqual(self.run_tool('verify p.docx --public k.pub --strict').status, 3)

        self.do('relate p.docx /word/styles.xml urn:t http://h/ --external', 'sign p.docx --profile opcmodel --key k.key --public k.pub')
        self.assertEqual(self.run_tool('verify p.docx --public k.pub').status, 1,
                         'it may be one more of a type that is signed there')

    def test_coverage_tells_what_no_signature_covers(self):
        document, styles = '/word/document.xml', '/word/styles.xml'
        self.write('x', '')
        self.do('add p.docx /ab:c.xml x --type a/b', 'relate p.docx /ab:c.xml urn:t x.xml')
        report = self.list('coverage p.docx')
        self.assertEqual(report['signatures'], [])
        self.assertEqual(len(report['uncovered']['parts']), len(report['parts']))

        signature = self.run_tool(f'sign p.docx --profile opcmodel --key k.key --part {document} --relationship {document}:rId2 '
                                  f'--relationship-type {document}:{RELATIONSHIPS}styles --relationship-type /ab:c.xml:urn:t')
        self.assertEqual(signature.errors, '')
        self.do(f'sign p.docx --profile opcmodel --key k.key --part {document} --part {styles}')
        report = self.list('coverage p.docx')
        self.assertEqual(report['signatures'], ['sig1', 'sig2'])
        self.assertEqual(report['uncovered']['contentTypes'], 'all')
        covered = {part['name']: part['signatures'] for part in report['parts'] if part['signatures']}
        covered.update((relationship['source'] + ':' + relationship['id'], relationship['signatures'])
                       for relationship in report['relationships'] if relationship['signatures'])
        self.assertEqual(covered, {document: ['sig1', 'sig2'], styles: ['sig2'], document + ':rId1': ['sig1'],
                                   document + ':rId2': ['sig1'], '/ab:c.xml:rId1': ['sig1']})

        self.do('unsign p.docx --all', 'sign p.docx --profile opcmodel --key k.key')
        report = self.list('coverage p.docx')
        self.assertEqual(report['uncovered']['parts'], ['/_xmlsignatures/origin.sigs', '/_xmlsignatures/sig1.xml'])
        self.assertEqual(len(report['uncovered']['relationships']), 2)
        self.assertTrue(report['parts'][0]['ofSignatures'])
        self.assertTrue(report['content']['full'])
        commands = 'coverage p.docx', 'verify p.docx --public k.pub'
        for command in commands:
            self.assertIn('Not covered: 0 of 8 parts, 0 of 9 relationships\n', self.do(command))
        self.add_item('p.docx', '[trash]/x')
        for command in commands:
            self.assertIn('[trash]/x', self.run_tool(command).output)
        self.assertEqual(len(self.list('coverage p.docx')['content']['ignored']), 1)
        self.assertEqual(self.run_tool('verify p.docx --public k.pub --require-full').status, 1)

    def test_coverage_excepts_the_keywords(self):
        self.do('new q.zip', 'props q.zip --set title=t --keyword k', 'sign q.zip --profile opcmodel --key k.key --public k.pub')
        self.assertEqual(self.list('coverage q.zip')['parts'][-1]['except'], 'the first <cp:keywords> element')
        self.do('props q.zip --keyword other --break-signatures', 'verify q.zip --public k.pub')
        self.assertEqual(self.run_tool('verify q.zip --public k.pub --require-full').status, 1)

    def test_certificates_are_trusted_by_whoever_is_named(self):
        ca = 'req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 '
        self.openssl(ca + '-subj /CN=Root -keyout ca.key -out ca.pem', ca + '-subj /CN=Stranger -keyout no.key -out no.pem',
                     'req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Signer -CA ca.pem -CAkey ca.key '
                     '-addext keyUsage=digitalSignature -keyout leaf.key -out leaf.pem',
                     'pkcs12 -export -inkey leaf.key -in leaf.pem -certfile ca.pem -passout pass:sesame -out leaf.p12')
        fingerprint = self.openssl('x509 -in leaf.pem -noout -fingerprint -sha256').partition('=')[2].strip()
        self.write('password', 'sesame\r\nnot this\n')
        certificate, bundle, trust = '--key leaf.key --cert leaf.pem', '--p12 leaf.p12', ' --trust ca.pem'
        before = self.read('p.docx')
        for refused in (certificate + ' --trust no.pem', certificate, bundle + trust,
                        bundle + trust + ' --password-file k.pub', '--key k.key --cert leaf.pem' + trust):
            self.assertEqual(self.run_tool('sign p.docx --profile opcmodel ' + refused).status, 3, refused)
            self.assertEqual(self.read('p.docx'), before, refused)
        self.assertEqual(self.do(f'sign p.docx --profile opcmodel {certificate} --chain ca.pem {trust}'), 'sig1\n')
        self.assertEqual(self.do(f'sign p.docx --profile opcmodel {bundle} {trust} --password-file password'), 'sig2\n')
        self.do(f'countersign p.docx --profile opcmodel {certificate} {trust}')

        wrong = ' --fingerprint ' + 64 * 'a'
        for options, status, code in (
                (trust, 0, 0), (' --trust leaf.pem', 0, 0), (' --trust no.pem' + trust, 0, 0),
                (' --fingerprint ' + fingerprint, 0, 0), (wrong + trust, 0, 0),
                ('', 1, 6), (' --trust no.pem', 1, 6), (wrong, 1, 6)):
            rows = self.verify(options, status)
            self.assertEqual([row['code'] for row in rows[:2]], [code, code], options)
            self.assertEqual(len(rows), 3)
        rows = self.verify(trust, 0)
        self.assertEqual(rows[0]['signer'], 'CN=Signer')
        self.assertEqual(len(rows[1]['fingerprint']), 64)
        # Whoever names fingerprints alone doesn't mean those whom the system trusts.
        with mock.patch.dict(os.environ, SSL_CERT_FILE=str(self.folder / 'ca.pem')):
            self.assertEqual(self.verify('', 0)[0]['code'], 0)
            self.assertEqual(self.verify(wrong, 1)[0]['status'], "signer isn't trusted")

    def test_revocation_lists_and_weak_keys_count(self):
        self.write('ca.conf', '[ca]\ndefault_ca=d\n[d]\ndatabase=index\ndefault_md=sha256\ndefault_crl_days=1\n')
        self.write('index', '')
        revoke = 'ca -config ca.conf -keyfile weak.key -cert weak.pem '
        self.openssl('req -x509 -newkey rsa:1024 -nodes -days 2 -subj /CN=Weak -keyout weak.key -out weak.pem',
                     revoke + '-gencrl -out empty.crl', revoke + '-revoke weak.pem', revoke + '-gencrl -out revoked.crl')
        sign, trust = 'sign p.docx --profile opcmodel --key weak.key --cert weak.pem', ' --trust weak.pem'
        self.assertEqual(self.run_tool(sign + trust).status, 3)
        self.do(sign + trust + ' --accept-weak')
        for options, status, code in ('', 1, 11), (' --accept-weak', 0, 0), (' --accept-weak --crl empty.crl', 0, 0), (
                ' --accept-weak --crl revoked.crl', 1, 10):
            self.assertEqual(self.verify(trust + options, status)['code'], code, options)

    def test_weak_algorithms_are_to_be_accepted(self):
        self.do('keygen weak --bits 1024')
        for signer, key, refusal in (
                ('--key weak.key', '--public weak.pub', 'An RSA key of 1024 bits'),
                ('--key k.key --public k.pub --digest md5', '--public k.pub', 'The digest md5'),
                ('--key k.key --digest sha1', '--public k.pub', 'The digest sha1')):
            self.assert_failure('sign p.docx --profile opcmodel ' + signer, f'Exception: {refusal} is too weak; use --accept-weak to sign '
                                                         'with it', 'p.docx')
            self.do('sign p.docx --profile opcmodel --accept-weak ' + signer)
            self.assertEqual(self.verify(key, 1)['code'], 11)
            self.assertEqual(len(self.verify(key + ' --accept-weak', 0)['weak']), 1)
            self.do('unsign p.docx --all')

    def test_failures_print_one_line_and_leave_the_file_as_it_was(self):
        self.write('key.txt', 'no key')
        self.openssl('pkcs8 -topk8 -nocrypt -in k.key -outform DER -out damaged.key',
                     'genpkey -algorithm RSA-PSS -pkeyopt rsa_keygen_bits:1024 -out pss.key')
        key = bytearray(self.read('damaged.key'))
        key[len(key) // 2] ^= 1
        self.write('damaged.key', bytes(key))
        no_key = 'Exception: {} contains no RSA {} key of 1024, 2048 or 4096 bits'
        failed = 'CouldNotGenerateSignature: '
        for options, line in (
                ('--key key.txt', no_key.format('key.txt', 'private')),
                ('--key k.pub', no_key.format('k.pub', 'private')),
                ('--key k.key --public key.txt', no_key.format('key.txt', 'public')),
                ('--key damaged.key', "Exception: damaged.key: The key's numbers don't belong together."),
                ('--key pss.key', "Exception: pss.key: The key is for RSA-PSS, which isn't supported."),
                ('--key k.key --public other.pub', failed + "The verification key is invalid since the signature doesn't "
                                                            'verify correctly after signing.'),
                ('--key k.key --part /none.xml', failed + 'No part found with the name:/none.xml'),
                ('--key k.key --relationship /:none', failed + 'Relationship ID does not exist'),
                ('--key k.key --relationship-type /:urn:none --relationship /:rId1',
                 failed + 'No relationship of / has the type urn:none.'),
                ('--key k.key --relationship-type /none.xml:http://t',
                 'Exception: The package has no part for the source in /none.xml:http://t')):
            self.assert_failure('sign p.docx --profile opcmodel ' + options, line, 'p.docx')
        self.assert_failure('countersign p.docx --profile opcmodel --key k.key', failed + 'Package has no signatures present, and so cannot be '
                                                                       'countersigned.', 'p.docx')
        self.assert_failure('unsign p.docx sig1', 'SignatureNotFound: The provided signature part name is invalid or does '
                                                  'not exist.', 'p.docx')

    def test_wrong_usage_has_a_status_of_its_own(self):
        for options in (
                '', '--key none.key', '--key k.key --p12 k.key', '--p12 k.key --cert k.pub',
                '--key k.key --public k.pub --cert k.pub', '--key k.key --chain k.pub', '--key k.key --password-file k.pub',
                '--key k.key --digest sha3', '--key k.key --relationship rId1', '--key k.key --relationship /:',
                '--key k.key --relationship-type word:urn:t'):
            self.assert_wrong_usage('sign p.docx --profile opcmodel ' + options)
        for arguments in (
                'keygen', 'keygen n --bits 512', 'countersign p.docx --profile opcmodel --key k.key --part /a',
                'verify p.docx --public k.pub --trust k.pub', 'verify p.docx --public k.pub --fingerprint 00',
                'verify p.docx --fingerprint 00', 'unsign p.docx', 'unsign p.docx sig1 --all', 'coverage'):
            self.assert_wrong_usage(arguments)
        self.assert_helps('keygen', 'sign', 'countersign', 'unsign', 'verify', 'coverage')


if __name__ == '__main__':
    unittest.main()
