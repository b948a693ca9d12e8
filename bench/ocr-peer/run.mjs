// Times the peer on the PNG pages bench_OcrPipeline wrote: the warm median
// of detect() per page, after one warm-up run, beside the summed ONNX Runtime
// run time of the same call.
//   node run.mjs <png folder> [rounds] [threads]
// threads: intra- and inter-operator threads of both sessions. Without it the
// runtime picks one thread per core of the machine and pins each to its core,
// outside any CPU set the peer was started in (taskset), so a pinned
// comparison passes it.
import fs from 'node:fs'
import path from 'node:path'
import * as ort from 'onnxruntime-node'
import Ocr from '@gutenye/ocr-node'

const folder = process.argv[2]
const rounds = Math.max(3, Number(process.argv[3] ?? 9))
const threads = Number(process.argv[4] ?? 0)
if (!folder || !Number.isInteger(threads) || threads < 0) {
  console.error('usage: node run.mjs <png folder> [rounds] [threads]')
  process.exit(2)
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]
const now = () => Number(process.hrtime.bigint()) / 1e6

// Every session run of the peer goes through this prototype.
let runMs = 0
const run = ort.InferenceSession.prototype.run
ort.InferenceSession.prototype.run = async function (...args) {
  const started = now()
  try {
    return await run.apply(this, args)
  } finally {
    runMs += now() - started
  }
}

const onnxOptions = threads > 0 ? { intraOpNumThreads: threads, interOpNumThreads: threads } : {}
const ocr = await Ocr.create({ onnxOptions })
console.log(
  `peer @gutenye/ocr-node, ONNX Runtime ${ort.env.versions.node ?? ort.env.versions.common}, ` +
    `${threads > 0 ? threads : "the runtime's own"} session threads, ${rounds} rounds`,
)
const pages = fs.readdirSync(folder).filter((name) => name.endsWith('.png')).sort()
for (const name of pages) {
  const file = path.join(folder, name)
  let lines = (await ocr.detect(file)).length
  const walls = []
  const runs = []
  for (let i = 0; i < rounds; ++i) {
    runMs = 0
    const started = now()
    lines = (await ocr.detect(file)).length
    walls.push(now() - started)
    runs.push(runMs)
  }
  console.log(
    `${name.padEnd(28)} ${String(lines).padStart(5)} lines  wall ${median(walls).toFixed(1).padStart(8)} ms` +
      `  Run ${median(runs).toFixed(1).padStart(8)} ms`,
  )
}
