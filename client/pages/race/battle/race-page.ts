// The state of the race page: the training page's chart, account and trade dialog, plus the
// waiting area, the race clock, the players, the end of the own race and the chat.
import { createTrainingPage, type TrainingPage } from '../../chart/training-page'
import type { RacePlayer } from '../../../common/race/race-chat'
import type { RaceRoom } from '../../../common/race/room-watch'
import type { GoalRecord } from '../../../common/record-types'

export type RacePhase = 'connecting' | 'waiting' | 'running' | 'settling'

export interface RaceState {
  phase: RacePhase
  roomInfo: RaceRoom
  players: RacePlayer[]
  playerCount: number
  // The waiting countdown: seconds left, and whether one runs.
  waitLeft: number
  counting: boolean
  statusLine: string
  socketOpen: boolean
  timeLeft: number
  targets: GoalRecord[]
  goalModal: boolean
  bubble: string
  bubbleFading: boolean
  panelOpen: boolean
  listOpen: boolean
}

export type RacePage = TrainingPage & RaceState

export function createRacePage(): RacePage {
  // The training page is shallow-reactive: the fields added here are watched too.
  return Object.assign(createTrainingPage('portrait', 100000), {
    phase: 'connecting',
    roomInfo: {},
    players: [],
    playerCount: 0,
    waitLeft: 0,
    counting: false,
    statusLine: '',
    socketOpen: false,
    timeLeft: 0,
    targets: [],
    goalModal: false,
    bubble: '',
    bubbleFading: false,
    panelOpen: false,
    listOpen: false,
  } satisfies RaceState) as RacePage
}
